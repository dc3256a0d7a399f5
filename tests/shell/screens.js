// Runs inside the shell's game page (nook-probe) for tests/shell/screens.sh: opens each sheet in
// turn and posts {shot: name} while it is open, for the script to grab the window then.
(() => {
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (predicate, ms) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(50))
      if (predicate()) return true;
    return predicate();
  };
  const button = (name) => document.querySelector(`nav.bar button.${name}`);

  window.addEventListener('load', async () => {
    if (!(await until(() => button('settings'), 60_000))) post({ failed: 'no tool bar' });
    await sleep(1500);
    post({ shot: 'none' });
    await sleep(1500);
    for (const name of ['lights', 'info', 'world', 'settings']) {
      if (!button(name)) continue;
      button(name).click();
      await until(() => document.querySelector('[role="dialog"]'), 5000);
      await sleep(800);
      post({ shot: name });
      await sleep(1500);
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      await until(() => !document.querySelector('[role="dialog"]'), 5000);
    }
    post({ done: true });
    await window.__ORRIN_INVOKE__('plugin:window|close');
  });
})();
