// Runs inside the shell's game page (nook-probe) while nook-x-drag drags across the window with
// real X pointer events: the view must turn right. The page is told it is driven by automation
// so that the signal log and the view's state can be read.
Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => true });
(() => {
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const check = (name, ok, detail) => post({ check: name, ok: Boolean(ok), detail });
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (predicate, ms) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (predicate()) return true;
    return predicate();
  };
  window.addEventListener('load', async () => {
    try {
      const drawn = await until(
        () => window.nook?.since(0).some(({ signal }) => signal.kind === 'rendered'),
        60_000,
      );
      check('the room is drawn in the shell', drawn);
      const turned = await until(() => window.nook.state().yawTarget < -5, 30_000);
      check('a real X pointer drag turns the view to the right', turned, window.nook.state());
      const settled = await until(
        () => window.nook.since(0).some(({ signal }) => signal.kind === 'orbit'),
        10_000,
      );
      check('the turned view settles and logs orbit', settled);
    } catch (error) {
      check('drag probe ran to the end', false, String(error));
    }
    post({ done: true });
    await window.__ORRIN_INVOKE__('plugin:window|close');
  });
})();
