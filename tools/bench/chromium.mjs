// The Chromium half of the benchmark (tools/bench/run.sh): the built game page, served on
// loopback with the shell's policy, against a bare page that clears a 160 × 144 WebGL2 canvas
// every animation frame, each in a fresh headless Chromium (SwiftShader), runs interleaved; then
// each is visited once more on the same profile, for the start-up with Chromium's caches warm.
// Prints medians and their ratios, never judges.
//   node tools/bench/chromium.mjs [--runs n] [--seconds s] [--before dir]
// --before serves another build's build/web, measured in the same runs as a third column.
import { readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { start } from '../serve.mjs';
import { built, launchProfile, routeLikeShell } from '../../tests/e2e/harness.mjs';

const { values } = parseArgs({
  options: {
    runs: { type: 'string', default: '5' },
    seconds: { type: 'string', default: '10' },
    before: { type: 'string' },
  },
});
const runs = Number(values.runs);
const windowMs = Number(values.seconds) * 1000;
const HZ = 100; // clock ticks per second of /proc/<pid>/stat on Linux

const BASELINE = `<!doctype html><html><head><meta charset="utf-8"><title>baseline</title>
<style>html,body{margin:0;height:100%;background:#121214;overflow:hidden}
canvas{width:100%;height:100%;display:block;image-rendering:pixelated}</style></head>
<body><canvas width="160" height="144"></canvas><script>
const gl = document.querySelector('canvas').getContext('webgl2', { antialias: false });
const frame = () => {
  requestAnimationFrame(frame);
  gl.clearColor(0.07, 0.07, 0.08, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
};
requestAnimationFrame(frame);
</script></body></html>`;

// Counts animation frames from the start and notes when the first one came.
const COUNTER = () => {
  window.__bench = { frames: 0, first: 0 };
  const count = () => {
    if (!window.__bench.frames) window.__bench.first = performance.now();
    window.__bench.frames += 1;
    requestAnimationFrame(count);
  };
  requestAnimationFrame(count);
};

function children(pid) {
  const found = [];
  for (const task of readdirSync(`/proc/${pid}/task`, { withFileTypes: true })) {
    try {
      const list = readFileSync(`/proc/${pid}/task/${task.name}/children`, 'utf8').trim();
      if (list) found.push(...list.split(' ').map(Number));
    } catch {}
  }
  return found;
}
function tree(pid) {
  const all = [];
  for (const child of children(pid)) all.push(child, ...tree(child));
  return all;
}
function ticks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}
const isGpu = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=gpu-process');
  } catch {
    return false;
  }
};
const pss = (pid) => {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
  } catch {
    return 0;
  }
};
const sample = () => {
  const pids = tree(process.pid);
  return {
    all: pids.reduce((sum, pid) => sum + ticks(pid), 0),
    gpu: pids.filter(isGpu).reduce((sum, pid) => sum + ticks(pid), 0),
    pss: pids.reduce((sum, pid) => sum + pss(pid), 0),
  };
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One visit in a Chromium on the profile in `profile`; with `again` (a second visit on the same
// profile, whose caches the first filled) only the start-up figures.
async function measure(what, origin, profile, again = false) {
  const context = await launchProfile(profile, { viewport: { width: 1600, height: 900 } });
  try {
    const page = await context.newPage();
    const lines = [];
    page.on('console', (message) => lines.push(message.text()));
    await page.addInitScript(COUNTER);
    // Measured as a visitor meets it: under automation the game keeps its drawing buffer
    // readable and shows more of its tool bar, which no visitor's frame pays for.
    await page.addInitScript(() =>
      Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false }),
    );
    if (what === 'game') await routeLikeShell(page);
    else
      await page.route('**/baseline.html', (route) =>
        route.fulfill({ contentType: 'text/html', body: BASELINE }),
      );
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.goto(what === 'game' ? `${origin}/game/` : `${origin}/baseline.html`);
    const figures = {};
    if (what === 'game') {
      await page.waitForFunction(() => document.documentElement.dataset.bundle, null, {
        timeout: 60_000,
      });
      for (let i = 0; i < 600 && !lines.some((l) => l.startsWith('first frame drawn')); i++)
        await sleep(50);
      const drawn = lines.find((l) => l.startsWith('first frame drawn'));
      if (drawn) figures.room = Number(/([\d.]+) ms/.exec(drawn)[1]);
      const loaded = lines.find((l) => /^bundle \S+ loaded/.test(l));
      if (loaded) figures.loaded = Number(/ in ([\d.]+) ms/.exec(loaded)[1]);
      figures.steps = lines.find((l) => l.startsWith('start-up: '));
    } else {
      await page.waitForFunction(() => window.__bench.frames > 0);
    }
    figures.paint = await page.evaluate(() => window.__bench.first);
    if (again) return figures;
    await sleep(5000);
    const metric = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration')
        .value;
    const before = {
      ...sample(),
      frames: await page.evaluate(() => window.__bench.frames),
      script: await metric(),
      at: Date.now(),
    };
    await sleep(windowMs);
    const after = {
      ...sample(),
      frames: await page.evaluate(() => window.__bench.frames),
      script: await metric(),
      at: Date.now(),
    };
    const frames = after.frames - before.frames;
    const seconds = (after.at - before.at) / 1000;
    figures.fps = frames / seconds;
    figures.cpu = ((after.all - before.all) / HZ / seconds) * 100;
    figures.gpu = frames ? ((after.gpu - before.gpu) * 1000) / HZ / frames : 0;
    figures.script = frames ? ((after.script - before.script) * 1000) / frames : 0;
    figures.pss = after.pss / 1024;
    return figures;
  } finally {
    await context.close();
  }
}

const median = (list) => {
  const sorted = list.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};

const servers = { game: await start({ root: built('build/web'), port: 0 }) };
if (values.before) servers.before = await start({ root: values.before, port: 0 });
const kinds = ['game', 'baseline', ...(values.before ? ['before'] : [])];
const results = { game: [], baseline: [], before: [] };
try {
  for (let run = 1; run <= runs; run++) {
    for (const what of kinds) {
      const profile = await mkdtemp(join(tmpdir(), 'nook-bench-profile-'));
      try {
        const kind = what === 'baseline' ? 'baseline' : 'game';
        const origin = (servers[what] ?? servers.game).origin;
        const first = await measure(kind, origin, profile);
        const second = await measure(kind, origin, profile, true);
        results[what].push({ ...first, againPaint: second.paint, againRoom: second.room });
      } finally {
        await rm(profile, { recursive: true, force: true });
      }
    }
    if (run === 1 && results.game[0].steps) console.log(`run 1 game: ${results.game[0].steps}`);
    console.log(`chromium run ${run} of ${runs} done`);
  }
} finally {
  for (const server of Object.values(servers)) await server.close();
}
const m = (what, key) => median(results[what].map((r) => r[key]));
const cell = (x, digits) => (Number.isFinite(x) ? x.toFixed(digits) : '-');
const cells = (list) => list.map((x) => x.padStart(10)).join(' | ');
const row = (label, key, baseKey = key, digits = 1) => {
  const game = m('game', key);
  const base = baseKey ? m('baseline', baseKey) : NaN;
  const list = [cell(game, digits), cell(base, digits)];
  const ratios = [cell(game / base, 2)];
  if (values.before) {
    const before = m('before', key);
    list.push(cell(before, digits));
    ratios.push(cell(before / base, 2));
  }
  console.log(
    `| ${label.padEnd(52)} | ${cells(list)} | ${ratios.map((r) => r.padStart(6)).join(' | ')} |`,
  );
};
console.log(`\nChromium, headless, SwiftShader (medians of ${runs} runs)`);
console.log(
  `| ${'figure'.padEnd(52)} | ${cells(['game', 'baseline', ...(values.before ? ['before'] : [])])} | ` +
    `${['ratio', ...(values.before ? ['before'] : [])].map((r) => r.padStart(6)).join(' | ')} |`,
);
row('navigation → first animation frame (ms)', 'paint', 'paint', 0);
row('navigation → the room drawn (vs. the first frame) (ms)', 'room', 'paint', 0);
row('second visit: navigation → first animation frame (ms)', 'againPaint', 'againPaint', 0);
row('second visit: the room drawn (vs. its first frame) (ms)', 'againRoom', 'againPaint', 0);
row('page: bundle loaded, total (ms)', 'loaded', null, 0);
row('frames per second', 'fps');
row('CPU, all processes, % of one core', 'cpu', 'cpu', 0);
row('GPU process CPU per frame (ms)', 'gpu', 'gpu', 2);
row('page script per frame (ms)', 'script', 'script', 3);
row('PSS of all processes (MiB)', 'pss', 'pss', 0);
