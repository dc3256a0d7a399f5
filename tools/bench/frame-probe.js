// Injected at document start into the game's page (nook-probe) and the baseline's page
// (nook-baseline): tells the benchmark when navigation began relative to the process's start,
// passes on what the page prints with console.info, and counts animation frames, posting the
// count once a second with the wall-clock time.
(() => {
  const post = (record) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify(record));
  const { startedAt } = window.__PROBE_CONFIG__;
  post({ bench: 'navigation', ms: performance.timeOrigin - startedAt });
  // The page's own start-up figures, as it prints them.
  const info = console.info.bind(console);
  console.info = (...args) => {
    post({ bench: 'console', text: args.join(' ') });
    info(...args);
  };
  let frames = 0;
  const count = () => {
    frames += 1;
    requestAnimationFrame(count);
  };
  requestAnimationFrame(count);
  setInterval(() => post({ bench: 'frames', count: frames, at: Date.now() }), 1000);
})();
