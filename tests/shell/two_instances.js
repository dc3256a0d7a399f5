// Runs inside the game page of one of two nook-probe instances that share one data directory
// (two_instances.sh). window.__PROBE_CONFIG__.role is "a" or "b". Both save many keys of their
// own at once; then A stores a saved game with an item and settings with two lamps changed, as
// its game would, and B's game must take both in (the store's file told it) and, when B's lamp is
// double-clicked, write its own change without taking back A's. The page is told it is driven
// by automation so that the game's state can be read.
Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => true });
(() => {
  const { role } = window.__PROBE_CONFIG__;
  const other = role === 'a' ? 'b' : 'a';
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const check = (name, ok, detail) => post({ check: `${role}: ${name}`, ok: Boolean(ok), detail });
  const invoke = window.__ORRIN_INVOKE__;
  const path = 'game.json';
  const get = (key) => invoke('plugin:store|get', { path, key });
  const put = async (key, value) => {
    await invoke('plugin:store|set', { path, key, value });
    await invoke('plugin:store|save', { path });
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (predicate, ms) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (await predicate()) return true;
    return predicate();
  };
  const heard = [];
  window.addEventListener('orrin-store-changed', () => heard.push(Date.now()));

  // A double click as the pointer would give it, at an object of the room.
  function doubleClick(id) {
    const canvas = document.querySelector('canvas');
    const { x, y } = window.nook.pointOf(id);
    for (let i = 0; i < 2; i++) {
      for (const type of ['pointerdown', 'pointerup']) {
        const init = { pointerId: 1, pointerType: 'mouse', isPrimary: true, button: 0, clientX: x, clientY: y };
        canvas.dispatchEvent(new PointerEvent(type, { ...init, bubbles: true, buttons: type === 'pointerdown' ? 1 : 0 }));
      }
    }
  }

  window.addEventListener('load', async () => {
    try {
      const drawn = await until(() => window.nook?.since(0).some(({ signal }) => signal.kind === 'rendered'), 60_000);
      check('the room is drawn', drawn);
      await invoke('plugin:store|load', { path });
      await put(`probe.ready.${role}`, true);
      check('the other instance is running', await until(async () => (await get(`probe.ready.${other}`)) === true, 60_000));

      // Both at once: every save that answered must survive the other instance's saves.
      for (let i = 0; i < 30; i++) await put(`probe.${role}.${i}`, i);
      await put(`probe.done.${role}`, true);
      check('the other instance has saved its keys', await until(async () => (await get(`probe.done.${other}`)) === true, 60_000));
      const missing = [];
      for (let i = 0; i < 30; i++) if ((await get(`probe.${other}.${i}`)) !== i) missing.push(i);
      check("every key the other instance saved is there", missing.length === 0, missing);

      if (role === 'a') {
        const saved = JSON.parse(await get('nook.save'));
        const settings = JSON.parse(await get('nook.settings') ?? 'null') ?? { lights: { nook: { desk: true, floor: false } } };
        await put('nook.save', JSON.stringify({ ...saved, items: ['key'] }));
        await put('nook.settings', JSON.stringify({ ...settings, lights: { ...settings.lights, nook: { ...settings.lights.nook, desk: false, floor: true } } }));
        await put('probe.a.wrote', true);
        check('b has written over it', await until(async () => (await get('probe.b.checked')) === true, 60_000));
      } else {
        await until(async () => (await get('probe.a.wrote')) === true, 60_000);
        const learned = await until(() => {
          const { save, env } = window.nook.state();
          return save.items.includes('key') && env.lights.desk === false && env.lights.floor === true;
        }, 20_000);
        check("the game took in the other instance's item and lamps", learned, { state: window.nook.state().env, heard: heard.length });
        const mark = window.nook.seq();
        doubleClick('lamp');
        const wrote = await until(() => window.nook.since(mark).some(({ signal }) => signal.kind === 'saved'), 10_000);
        check('a double click on the lamp ran and saved', wrote, window.nook.since(mark).map(({ signal }) => signal.kind));
        const stored = { save: JSON.parse(await get('nook.save')), settings: JSON.parse(await get('nook.settings')) };
        check("the game's own write kept the other's item and lamp",
          stored.save.items.includes('key') && stored.settings.lights.nook.floor === true && stored.settings.lights.nook.desk === true,
          stored);
        await put('probe.b.checked', true);
      }
    } catch (error) {
      check('ran to the end', false, String(error));
    }
    post({ done: true });
    await invoke('plugin:window|close');
  });
})();
