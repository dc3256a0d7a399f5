// A bare page for the renderer's browser test: the core built for the page, the bundle loaded
// step by step, one room view on a canvas. window.drawFixture answers with one frame's bytes.
import createNookCore from './core/nook-core.mjs';

async function loadBundle(core) {
  const manifest = await (await fetch('/bundle/manifest.json')).text();
  const loader = new core.BundleLoader(manifest);
  while (!loader.done()) {
    const pending = JSON.parse(loader.pending());
    for (let i = 0; i < pending.length; i += 1) {
      const response = await fetch(`/bundle/${pending[i].sha256}`);
      loader.provide(i, new Uint8Array(await response.arrayBuffer()));
    }
    loader.advance();
  }
  return loader.take();
}

window.drawFixture = async ({ room, at, env, frames, paced = false, cat = null }) => {
  const core = await createNookCore();
  const bundle = await loadBundle(core);
  // Without lights given, the room's own: each as the room file starts it.
  if (!env.lights) env = { ...env, lights: JSON.parse(bundle.defaultSettings()).lights[room] };
  const signals = [];
  const errors = [];
  const view = new core.RoomView(
    bundle,
    room,
    document.querySelector('#room'),
    JSON.stringify(env),
    {
      onSignal: (text) => signals.push(JSON.parse(text)),
      onError: (message) => errors.push(message),
      preserveDrawingBuffer: true,
    },
  );
  view.setClock(at);
  const sizing = JSON.parse(view.resize(160, 144));
  // The cat placed and run from a seeded source, as nook-cli render --cat does.
  if (cat) {
    view.resetCat(1);
    view.placeCat(cat.place, cat.activity);
    view.advance(cat.seconds);
    // A routine asked for, so that the timed frames run the cat walking.
    if (cat.request) view.request(cat.request);
  }
  const catState = JSON.parse(view.cat());
  const pixels = Array.from(view.readPixels());
  const [width, height] = view.screen();
  // The CPU time of a frame's step and drawing as the page spends it (the GPU's work is
  // queued, not waited for). Back to back, a frame also waits whenever the GPU falls behind;
  // `paced`, each frame waits for the next animation frame as the game's loop does.
  const times = [];
  const frame = view.frameCall();
  let t = 0;
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  for (let i = 0; i < frames; i += 1) {
    if (paced) await nextFrame();
    t += 1000 / 60;
    const start = performance.now();
    frame(t);
    times.push(performance.now() - start);
  }
  const figures = JSON.parse(view.figures());
  // A lost context draws nothing; once restored, every GPU object is made again.
  const canvas = document.querySelector('#room');
  const lose = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
  const event = (name) =>
    new Promise((resolve) => canvas.addEventListener(name, resolve, { once: true }));
  const beforeLoss = Array.from(view.readPixels());
  const lost = event('webglcontextlost');
  lose.loseContext();
  await lost;
  // The browser allows a restore only some time after the lost event has been dispatched, and
  // ignores a request made before that: ask again until it takes, and give up with an error
  // rather than wait forever.
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await sleep(0);
  frame(t + 1000 / 60);
  let isRestored = false;
  const restored = event('webglcontextrestored').then(() => (isRestored = true));
  for (let attempt = 0; attempt < 100 && !isRestored; attempt += 1) {
    lose.restoreContext();
    await Promise.race([restored, sleep(50)]);
  }
  if (!isRestored) throw new Error('the lost context was never restored');
  const afterRestore = Array.from(view.readPixels());
  const located = view.locate('picture');
  const missing = (() => {
    try {
      new core.RoomView(bundle, 'attic', document.createElement('canvas'), JSON.stringify(env), {
        onSignal() {},
        onError() {},
        preserveDrawingBuffer: false,
      });
      return null;
    } catch (error) {
      return String(error.message);
    }
  })();
  view.dispose();
  const afterDispose = (() => {
    try {
      view.env();
      return null;
    } catch (error) {
      return String(error.message);
    }
  })();
  view.delete();
  // The frame function outlives its view; a display frame already asked for may still come.
  const afterDelete = (() => {
    try {
      frame(t + 2000 / 60);
      return null;
    } catch (error) {
      return String(error.message);
    }
  })();
  return {
    pixels,
    beforeLoss,
    afterRestore,
    width,
    height,
    sizing,
    signals,
    errors,
    times,
    figures,
    located,
    missing,
    afterDispose,
    afterDelete,
    cat: catState,
  };
};
document.documentElement.dataset.ready = 'yes';
