// Injected at document start into the game's page (nook-probe) by tools/bench/cold_starts.sh:
// passes on what the page reports while it starts (console.info, console.error and errors that
// nothing caught), and closes the window a while after the room is first drawn, or after a
// limit when it never is, so one start ends on its own.
//   __PROBE_CONFIG__: settleMs (how long to watch after the first frame), limitMs
(() => {
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const { startedAt, settleMs = '1000', limitMs = '25000' } = window.__PROBE_CONFIG__;
  post({ cold: 'navigation', ms: performance.timeOrigin - startedAt });
  const text = (args) =>
    args.map((a) => (a instanceof Error ? `${a.name}: ${a.message}` : String(a))).join(' ');
  let ended = false;
  const end = (why) => {
    if (ended) return;
    ended = true;
    post({ cold: 'end', why, at: performance.now() });
    window.__ORRIN_INVOKE__('plugin:window|close').catch(() => {});
  };
  for (const level of ['info', 'error', 'warn']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      const line = text(args);
      post({ cold: level, at: performance.now(), text: line });
      if (level === 'info' && line.startsWith('first frame drawn')) {
        setTimeout(() => end('drawn'), Number(settleMs));
      }
      original(...args);
    };
  }
  window.addEventListener('error', (event) => {
    post({ cold: 'uncaught', at: performance.now(), text: text([event.error ?? event.message]) });
  });
  window.addEventListener('unhandledrejection', (event) => {
    post({ cold: 'uncaught', at: performance.now(), text: text([event.reason]) });
  });
  setTimeout(() => end('limit'), Number(limitMs));
})();
