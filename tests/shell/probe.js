// Runs inside the shell's game page (nook-probe) and reports each check as one JSON line.
// window.__PROBE_CONFIG__ holds: phase ("write", "read", "loop" or "crash"), channel (expected answer of
// the channel command), value (what the write phase stores and the read phase expects), and for
// the read phase quitStores, how many large stores it leaves saves queued in when it quits.
(() => {
  const config = window.__PROBE_CONFIG__;
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const check = (name, ok, detail) => post({ check: name, ok: Boolean(ok), detail });
  const invoke = window.__ORRIN_INVOKE__;
  const attempt = (command, args) =>
    invoke(command, args).then(
      (value) => ({ ok: true, value }),
      (error) => ({ ok: false, error }),
    );
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // Polls `predicate` for up to `ms`, running `step` (which may be asynchronous) before each look.
  const until = async (predicate, ms, step = () => {}) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(25)) {
      await step();
      if (predicate()) return true;
    }
    return predicate();
  };
  // Resolves once `ready()` holds: at once, or after one of `events` on `target`. It gives up
  // after `limitMs` only so that something stuck is still reported with its state; a passing
  // run never comes near it.
  const when = (target, events, ready, limitMs) =>
    new Promise((resolve) => {
      const finish = () => {
        clearTimeout(timer);
        for (const name of events) target.removeEventListener(name, look);
        resolve();
      };
      const look = () => ready() && finish();
      const timer = setTimeout(finish, limitMs);
      for (const name of events) target.addEventListener(name, look);
      look();
    });
  const bundleState = () => document.documentElement.dataset.bundle;
  // The music's element is never put into the document; keep hold of it as the page makes it.
  let audio = null;
  let audioMade;
  const audioElement = new Promise((resolve) => (audioMade = resolve));
  const createElement = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const element = createElement.call(this, name, options);
    if (!audio && String(name).toLowerCase() === 'audio') audioMade((audio = element));
    return element;
  };
  // The loop run gives the page a short loop in place of the track, so that it wraps within
  // seconds while run.sh records what the sound server hears: a cosine at 441 Hz, 100 frames a
  // period and 2 s long, at its peak where it wraps, at half of full scale.
  if (config.phase === 'loop') {
    const rate = 44100;
    const frames = 2 * rate;
    const wav = new DataView(new ArrayBuffer(44 + frames * 4));
    const text = (at, word) => [...word].forEach((letter, i) => wav.setUint8(at + i, letter.charCodeAt(0)));
    text(0, 'RIFF');
    wav.setUint32(4, 36 + frames * 4, true);
    text(8, 'WAVEfmt ');
    [[16, 16, 4], [20, 1, 2], [22, 2, 2], [24, rate, 4], [28, rate * 4, 4], [32, 4, 2], [34, 16, 2], [40, frames * 4, 4]]
      .forEach(([at, value, size]) => (size === 4 ? wav.setUint32(at, value, true) : wav.setUint16(at, value, true)));
    text(36, 'data');
    for (let i = 0; i < frames; i += 1) {
      const value = Math.round(0.5 * 32767 * Math.cos((2 * Math.PI * i) / 100));
      wav.setInt16(44 + 4 * i, value, true);
      wav.setInt16(46 + 4 * i, value, true);
    }
    const pageFetch = window.fetch;
    window.fetch = (input, init) =>
      /\/lofi-[\w-]+\.ogg$/.test(String(input))
        ? Promise.resolve(new Response(wav.buffer.slice(0), { headers: { 'content-type': 'audio/wav' } }))
        : pageFetch(input, init);
  }
  // The audio graphs the page makes: the music plays on the first one's clock.
  const contexts = [];
  const AudioContextBase = window.AudioContext;
  if (AudioContextBase) {
    window.AudioContext = class extends AudioContextBase {
      constructor(...options) {
        super(...options);
        contexts.push(this);
      }
    };
  }
  // When the first of the decoded track's buffers was queued, on the audio clock.
  let firstBuffer = null;
  const startBuffer = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    firstBuffer ??= { at: Math.round(performance.now()), when };
    return startBuffer.call(this, when, ...rest);
  };
  // What became of each call to play and pause on the music's element, so that a check that
  // finds it silent says whether playing was refused, never asked for, or asked for and stalled.
  const playback = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    const promise = play.call(this);
    if (this === audio) {
      const entry = { at: Math.round(performance.now()), visibility: document.visibilityState, outcome: 'pending' };
      playback.push(entry);
      promise.then(() => (entry.outcome = 'playing'), (error) => (entry.outcome = error?.name ?? String(error)));
    }
    return promise;
  };
  const pause = HTMLMediaElement.prototype.pause;
  HTMLMediaElement.prototype.pause = function () {
    if (this === audio && !this.paused) playback.push({ at: Math.round(performance.now()), paused: true });
    return pause.call(this);
  };
  const violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    violations.push(`${event.effectiveDirective} ${event.blockedURI || 'inline'}`),
  );

  async function storeChecks() {
    const path = 'game.json';
    check('store opens game.json', (await attempt('plugin:store|load', { path })).ok);
    if (config.phase === 'write') {
      const set = await attempt('plugin:store|set', { path, key: 'nook.probe', value: config.value });
      const saved = await attempt('plugin:store|save', { path });
      check('store writes and saves', set.ok && saved.ok, [set, saved]);
    }
    const read = await attempt('plugin:store|get', { path, key: 'nook.probe' });
    check(`store reads back the value (${config.phase})`, read.ok && read.value === config.value, read);
    const missing = await attempt('plugin:store|get', { path, key: 'nook.absent' });
    check('store answers null for a missing key', missing.ok && missing.value === null, missing);
  }

  async function refusals() {
    for (const url of [
      'https://evil.example/',
      'https://mossmellow.example@evil.example/',
      'http://mossmellow.example/',
      'https://mossmellow.example.evil.example/',
      'file:///etc/passwd',
    ]) {
      const opened = await attempt('plugin:opener|open_url', { url });
      check(`opener refuses ${url}`, !opened.ok && opened.error === "url is not on the opener's allow-list", opened);
    }
    // Allowed, but nothing can open them: an address too long to hand on, and the store's link
    // on a system without that store. The answer says so rather than success.
    for (const [name, url] of [
      ['a 200 000-character address', 'https://mossmellow.example/' + 'a'.repeat(200000)],
      ['the store review link', 'macappstore://apps.apple.com/app/id0000000000?action=write-review'],
    ]) {
      const opened = await attempt('plugin:opener|open_url', { url });
      check(`opener reports that ${name} did not open`,
        !opened.ok && String(opened.error).startsWith('the url could not be opened: '), opened);
    }
    const unknown = await attempt('plugin:orrin-shell|launch_rockets', {});
    check('unknown command fails', !unknown.ok && unknown.error === 'unknown command plugin:orrin-shell|launch_rockets', unknown);
    const unpermitted = await attempt('plugin:window|set_title', { title: 'changed' });
    check('unpermitted command fails and does nothing',
      !unpermitted.ok && /is not allowed in window main$/.test(unpermitted.error) && document.title !== 'changed', unpermitted);
    const malformed = await window.webkit.messageHandlers.orrin.postMessage('{"command": 1}');
    check('malformed message fails', JSON.parse(malformed).error === 'malformed command message', malformed);
  }

  async function services() {
    const channel = await attempt('plugin:orrin-shell|channel');
    check(`channel answers ${config.channel}`, channel.ok && channel.value === config.channel, channel);
    const review = await attempt('plugin:orrin-shell|request_review');
    check('request_review answers null', review.ok && review.value === null, review);
    const share = await attempt('plugin:orrin-shell|share', { payload: { text: 'a cat' } });
    check('share is not supported', !share.ok && share.error === 'not supported on this platform', share);
    const shareBad = await attempt('plugin:orrin-shell|share', { payload: {} });
    check('share without text is an argument error', !shareBad.ok && /missing field text/.test(shareBad.error), shareBad);
    check('the window follows the system appearance until asked',
      !matchMedia('(prefers-color-scheme: dark)').matches);
    const dark = await attempt('plugin:orrin-shell|appearance', {
      payload: { appearance: 'dark', background: ' #1B1B1F ' },
    });
    check('appearance answers null', dark.ok && dark.value === null, dark);
    await until(() => matchMedia('(prefers-color-scheme: dark)').matches, 2000);
    check('appearance dark reaches the page', matchMedia('(prefers-color-scheme: dark)').matches);
    const bad = await attempt('plugin:orrin-shell|appearance', {
      payload: { appearance: 'Dark', background: '#121214' },
    });
    check('appearance Dark is an argument error', !bad.ok && /unknown variant Dark/.test(bad.error), bad);
    const full = await attempt('plugin:window|is_fullscreen');
    check('window is not full screen', full.ok && full.value === false, full);
  }

  async function page() {
    check('native-shell flag and invoke', window.__ORRIN_NATIVE__ === true && typeof invoke === 'function');
    check('page served from the app origin', location.href === 'nook://app/game/index.html', location.href);
    await until(bundleState, 30000);
    check('game page started with its carried bundle', bundleState() === 'loaded', bundleState());
    // The page's own platform bridge (its native variant) stores the saved game after the first
    // room's scripts have run.
    let saved = { ok: false };
    await until(() => saved.ok && typeof saved.value === 'string', 5000, async () => {
      saved = await attempt('plugin:store|get', { path: 'game.json', key: 'nook.save' });
    });
    const savedRoom = (() => {
      try {
        return JSON.parse(saved.value).room;
      } catch {
        return null;
      }
    })();
    check('the game page saved its game through the native store', savedRoom === 'nook', saved);

    const response = await fetch('/game/index.html');
    const policy = response.headers.get('content-security-policy') ?? '';
    check('html answers carry the policy', /script-src 'self' 'wasm-unsafe-eval' 'nonce-[A-Za-z0-9+/]+=*'/.test(policy), policy);
    const folder = await fetch('/game/');
    check('a folder path serves its index.html',
      folder.ok && (await folder.text()).includes('</html>') && /^text\/html/.test(folder.headers.get('content-type')),
      folder.status);

    check('the page starts without a policy violation', violations.length === 0, violations);
    const nonced = [...document.querySelectorAll('style[nonce], script[nonce]')];
    check('inline elements with the nonce apply',
      nonced.every((el) => !el.nonce.startsWith('__ORRIN_') && (el.tagName !== 'STYLE' || el.sheet)),
      nonced.map((el) => `${el.tagName} ${el.nonce ? 'nonce' : 'none'} ${el.sheet ? 'sheet' : ''}`));

    const part = await fetch('/bundle/manifest.json', { headers: { Range: 'bytes=0-0' } });
    check('ranges are served', part.status === 206 && (await part.text()) === '{', part.status);

    let violated = false;
    document.addEventListener('securitypolicyviolation', () => (violated = true));
    const inline = document.createElement('script');
    inline.textContent = 'window.__inlineScriptRan = true;';
    document.head.append(inline);
    await until(() => violated, 1000);
    check('inline script without the nonce is blocked', !window.__inlineScriptRan && violated);

    // A new-window link is routed to the opener (which refuses it); a plain one is left to the
    // web view, whose navigation policy keeps the page where it is.
    const link = (attributes) => {
      const a = Object.assign(document.createElement('a'), attributes);
      document.body.append(a);
      const notCancelled = a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
      a.remove();
      return notCancelled;
    };
    check('new-window link click is routed', !link({ href: 'https://evil.example/', target: '_blank' }));
    check('plain link click is left alone', link({ href: 'https://evil.example/' }));
    await sleep(300);
    check('navigation away is refused', location.href === 'nook://app/game/index.html', location.href);
  }

  // The track comes through the shell's file table into memory and is decoded, and a press in
  // the window starts it on the audio graph's clock. Then the clock must keep to the wall clock for several
  // seconds: run.sh gives the web view a real sound server with a null sink and records what
  // reaches it over the same seconds (the window between the two records posted here).
  async function music() {
    post({ waiting: 'the music to play' });
    const clock = () => contexts[0];
    // The clock runs from the gesture on; the track sounds once it is decoded and queued.
    const running = () => clock()?.state === 'running' && firstBuffer !== null &&
      clock().currentTime > firstBuffer.when + 0.5;
    const state = () => ({ contexts: contexts.length, state: clock()?.state, time: clock()?.currentTime,
      rate: clock()?.sampleRate, firstBuffer, element: audio && { paused: audio.paused, time: audio.currentTime,
        error: audio.error?.code ?? null, src: audio.src.slice(0, 5) }, playback });
    // The web view starts an audio graph only in a trusted gesture: run.sh drags across the
    // window every 2 s, and a press that came before the settings' volume was applied is simply
    // followed by the next.
    await until(running, 45000);
    check('the music plays after a press in the window', running(), state());
    check('the music plays from the decoded track, not from an element', running() && audio === null, state());
    if (!running()) return;
    const seconds = 5;
    const from = { wall: performance.now(), media: clock().currentTime };
    post({ musicFrom: Date.now() });
    await sleep(seconds * 1000);
    post({ musicTo: Date.now() });
    const wall = (performance.now() - from.wall) / 1000;
    const media = clock().currentTime - from.media;
    check(`the music's clock keeps to the wall clock over ${seconds} s`, Math.abs(media / wall - 1) < 0.05,
      { wall, media, ...state() });
  }

  // Quitting with saves still queued: each of the stores quit-<i>.json holds about 1 MB and gets
  // five rounds of (set "round", save) that are all still queued when the exit request follows.
  // run.sh checks that the window went before the last of them was written and that every file
  // holds round 5.
  async function queueSavesThenQuit() {
    const bulk = 'moss '.repeat(200000);
    const stores = Array.from({ length: Number(config.quitStores) }, (_, i) => `quit-${i}.json`);
    const filled = await Promise.all(stores.map(async (path) => [
      await attempt('plugin:store|load', { path }),
      await attempt('plugin:store|set', { path, key: 'round', value: 0 }),
      await attempt('plugin:store|set', { path, key: 'bulk', value: bulk }),
    ]));
    check('the large stores are filled', filled.flat().every((r) => r.ok), filled.flat().filter((r) => !r.ok));
    post({ done: true });
    // One turn of the page, so that nothing answers between them and the worker is still
    // writing the first saves when the exit request arrives.
    for (let round = 1; round <= 5; round += 1) {
      for (const path of stores) {
        void invoke('plugin:store|set', { path, key: 'round', value: round }).catch(() => {});
        void invoke('plugin:store|save', { path }).catch(() => {});
      }
    }
    await invoke('plugin:app|exit', { code: 0 });
  }

  addEventListener('load', async () => {
    // The crash run only reports each page it is loaded into; run.sh ends its web processes.
    // The loop run plays the stand-in loop for five wraps, then closes.
    if (config.phase === 'loop') {
      await until(() => firstBuffer !== null && contexts[0]?.state === 'running', 45000);
      check('the stand-in loop plays', firstBuffer !== null && contexts[0]?.state === 'running');
      await sleep(10000);
      post({ done: true });
      await invoke('plugin:window|close');
      return;
    }
    if (config.phase === 'crash') {
      post({ loaded: location.href, text: document.body ? document.body.innerText.slice(0, 200) : '' });
      return;
    }
    try {
      await page();
      if (config.phase === 'write') await music();
      await storeChecks();
      await services();
      if (config.phase === 'write') await refusals();
    } catch (error) {
      check('probe ran to the end', false, String(error));
    }
    // Both ways out end the process: closing the only window, and the page's exit request.
    if (config.phase === 'write') {
      post({ done: true });
      await invoke('plugin:window|close');
    } else {
      await queueSavesThenQuit();
    }
  });
})();
