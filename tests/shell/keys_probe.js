// Runs inside the shell's game page (nook-probe) while nook-x-keys presses, with real X key
// events, each chord this script asks for on its output ({"press": "Shift+Tab"}). In the Lights
// sheet, Shift+Tab from the sheet and from its first control goes to its last control, Tab from
// the last goes to the first, and Escape closes the sheet and gives the focus back to its opener.
Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => true });
(() => {
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const check = (name, ok, detail) => post({ check: name, ok: Boolean(ok), detail });
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (predicate, ms) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(25)) if (predicate()) return true;
    return predicate();
  };
  const focused = () => {
    const active = document.activeElement;
    return active ? `${active.tagName.toLowerCase()}.${active.className}` : 'nothing';
  };
  // Asks for a chord and waits until `ready()` holds.
  const press = (chord, ready) => {
    post({ press: chord });
    return until(ready, 10_000);
  };
  window.addEventListener('load', async () => {
    try {
      const ready = await until(() => document.querySelector('nav.bar button.lights'), 60_000);
      check('the tool bar is shown in the shell', ready);
      const opener = document.querySelector('nav.bar button.lights');
      opener.focus();
      opener.click();
      const dialog = () => document.querySelector('[role="dialog"]');
      await until(() => dialog() && document.activeElement === dialog(), 10_000);
      const controls = [...dialog().querySelectorAll('button, input')];
      const first = controls[0];
      const last = controls[controls.length - 1];
      check(
        'Shift+Tab from the sheet goes to its last control',
        await press('Shift+Tab', () => document.activeElement === last),
        focused(),
      );
      check(
        'Tab from the last control goes to the first',
        await press('Tab', () => document.activeElement === first),
        focused(),
      );
      check(
        'Shift+Tab from the first control goes to the last',
        await press('Shift+Tab', () => document.activeElement === last),
        focused(),
      );
      check(
        'Escape closes the sheet and gives the focus back to its opener',
        await press('Escape', () => !dialog() && document.activeElement === opener),
        focused(),
      );
    } catch (error) {
      check('keys probe ran to the end', false, String(error));
    }
    post({ done: true });
    await window.__ORRIN_INVOKE__('plugin:window|close');
  });
})();
