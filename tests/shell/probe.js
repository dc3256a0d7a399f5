// Runs inside the shell's game page (nook-probe) and reports each check as one JSON line.
// window.__PROBE_CONFIG__ holds: phase ("write", "read" or "crash"), channel (expected answer of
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

  // The track comes through the shell's file table into memory, and a key press starts it.
  // Each step is awaited as the element's events rather than polled for a while; an element that
  // has failed for good ends the wait at once, and the check reports its error code (4: the media
  // stack refused the source).
  async function music() {
    post({ waiting: 'the music element' });
    await audioElement;
    // The page opens a refused in-memory track again a few times before it streams the track from
    // its address, so only an error after that is final.
    const failed = () => audio.error !== null && !audio.src.startsWith('blob:');
    const state = () => ({ paused: audio.paused, time: audio.currentTime, error: audio.error?.code ?? null,
      ready: audio.readyState, network: audio.networkState });
    // The page sets the address once: the track in memory, or its address when fetching failed.
    post({ waiting: 'the music track' });
    await when(audio, ['loadstart', 'error'], () => audio.src !== '' || failed(), 45000);
    check('the music track loads through the shell into memory', audio.src.startsWith('blob:'), audio.src);
    post({ waiting: 'the music to play' });
    const playing = () => !audio.paused && audio.currentTime > 0.5;
    // A refused start waits for the next key press, as it would for a person pressing again; on
    // a busy machine the first press can come before the page has applied the settings' volume.
    const press = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift' }));
    press();
    const presses = setInterval(() => audio.paused && press(), 5000);
    await when(audio, ['timeupdate', 'error'], () => playing() || failed(), 45000);
    clearInterval(presses);
    check('the music plays after a key press', playing(), { ...state(), playback });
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
