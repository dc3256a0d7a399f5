// What tools/bench/cold_starts.sh makes of its starts.
//   node cold_starts.mjs classify <start.out>   one start's line: outcome=… traps=… verdicts=… …
//   node cold_starts.mjs summary <dir> ...       each build's counts and figures, pooled over runs
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

// How JavaScriptCore words a WebAssembly trap (a RuntimeError), and a stack that ran out.
const TRAP =
  /Out of bounds|Unreachable code|call_indirect|[Dd]ivision by zero|Integer overflow|Unaligned|Trunc|RuntimeError|[Ss]tack overflow|call stack size/;
// The page's report of a bundle that failed content start-up; on a cold start only the carried
// bundle is tried, and it is sound, so every such report that is not a trap is a wrong verdict.
const START_FAILED = /^content start-up with the .* failed: /;

function records(text) {
  const out = [];
  for (const line of text.split('\n')) {
    if (!line.startsWith('{')) continue;
    try {
      const record = JSON.parse(line);
      if (record.cold) out.push(record);
    } catch {
      // a line of something else
    }
  }
  return out;
}

export function classify(text) {
  const seen = records(text);
  const navigation = seen.find((r) => r.cold === 'navigation')?.ms;
  const drawn = seen.find((r) => r.cold === 'info' && r.text.startsWith('first frame drawn'));
  const end = seen.find((r) => r.cold === 'end');
  let traps = 0;
  let verdicts = 0;
  let late = 0;
  for (const r of seen) {
    if (r.cold !== 'error' && r.cold !== 'uncaught') continue;
    const trap = TRAP.test(r.text);
    if (trap) traps += 1;
    else if (START_FAILED.test(r.text)) verdicts += 1;
    if (trap && drawn && r.at > drawn.at) late += 1;
  }
  const steps = seen.find((r) => r.cold === 'info' && r.text.startsWith('start-up: '))?.text ?? '';
  const core = /core instantiated ([0-9.]+) ms/.exec(steps)?.[1];
  const room =
    drawn && navigation !== undefined
      ? navigation + Number(/([0-9.]+) ms/.exec(drawn.text)[1])
      : undefined;
  // The bundle that started: loading its files, in the page's own figures.
  const loaded = seen.find((r) => r.cold === 'info' && r.text.startsWith('bundle '))?.text ?? '';
  const load = /loaded in ([0-9.]+) ms/.exec(loaded)?.[1];
  // A start that never reached the page (no display, say) says nothing about the core.
  const outcome =
    navigation === undefined
      ? 'nostart'
      : !end
        ? 'crashed'
        : !drawn
          ? 'undrawn'
          : traps
            ? 'trap'
            : verdicts
              ? 'verdict'
              : 'ok';
  const fields = { outcome, traps, verdicts, late };
  if (room !== undefined) fields.room = Math.round(room);
  if (core !== undefined) fields.core = Math.round(Number(core));
  if (load !== undefined) fields.load = Math.round(Number(load));
  return Object.entries(fields)
    .map(([k, v]) => `${k}=${v}`)
    .join(' ');
}

function parse(line) {
  return Object.fromEntries(
    line
      .trim()
      .split(' ')
      .map((pair) => pair.split('=')),
  );
}

const logFactorial = (() => {
  const table = [0];
  return (n) => {
    for (let i = table.length; i <= n; i += 1) table.push(table[i - 1] + Math.log(i));
    return table[n];
  };
})();

/** Two-sided Fisher's exact test of a (of n) against b (of m) failing. */
export function fisher(a, n, b, m) {
  const failures = a + b;
  const total = n + m;
  const p = (x) =>
    Math.exp(
      logFactorial(failures) +
        logFactorial(total - failures) +
        logFactorial(n) +
        logFactorial(m) -
        logFactorial(x) -
        logFactorial(failures - x) -
        logFactorial(n - x) -
        logFactorial(m - failures + x) -
        logFactorial(total),
    );
  const observed = p(a);
  let sum = 0;
  for (let x = Math.max(0, failures - m); x <= Math.min(failures, n); x += 1) {
    const px = p(x);
    if (px <= observed * (1 + 1e-7)) sum += px;
  }
  return Math.min(1, sum);
}

const median = (values) => {
  if (!values.length) return '-';
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor((sorted.length - 1) / 2)];
};

function summary(dirs) {
  const byLabel = new Map();
  // The builds in the order they were named, the first being the one the others are held against.
  for (const dir of dirs) {
    for (const label of readFileSync(join(dir, 'builds'), 'utf8').split('\n')) {
      if (label && !byLabel.has(label)) byLabel.set(label, []);
    }
  }
  for (const dir of dirs) {
    for (const name of readdirSync(dir).filter((f) => f.startsWith('results-'))) {
      for (const line of readFileSync(join(dir, name), 'utf8').split('\n')) {
        if (!line.trim()) continue;
        const start = parse(line);
        if (start.outcome === 'nostart') continue;
        if (!byLabel.has(start.label)) byLabel.set(start.label, []);
        byLabel.get(start.label).push(start);
      }
    }
  }
  const rows = [...byLabel.entries()].map(([label, starts]) => {
    const failed = starts.filter((s) => s.outcome !== 'ok');
    return {
      label,
      starts: starts.length,
      failed: failed.length,
      trapped: starts.filter((s) => Number(s.traps) > 0).length,
      wrong: starts.filter((s) => Number(s.verdicts) > 0).length,
      late: starts.filter((s) => Number(s.late) > 0).length,
      undrawn: starts.filter((s) => s.outcome === 'undrawn' || s.outcome === 'crashed').length,
      room: median(starts.filter((s) => s.room).map((s) => Number(s.room))),
      core: median(starts.filter((s) => s.core).map((s) => Number(s.core))),
      load: median(starts.filter((s) => s.load).map((s) => Number(s.load))),
    };
  });
  const first = rows[0];
  console.log(
    '| build | starts | failed | with a trap | with a wrong verdict | trap after the room | room never drawn | failed per 1000 | p vs first | room drawn (ms, median) | core instantiated (ms, median) | bundle files loaded (ms, median) |',
  );
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of rows) {
    const p =
      r === first ? '-' : fisher(r.failed, r.starts, first.failed, first.starts).toPrecision(2);
    console.log(
      `| ${r.label} | ${r.starts} | ${r.failed} | ${r.trapped} | ${r.wrong} | ${r.late} | ${r.undrawn} | ` +
        `${((r.failed * 1000) / r.starts).toFixed(1)} | ${p} | ${r.room} | ${r.core} | ${r.load} |`,
    );
  }
  console.log(
    '(starts that never reached the page are left out; a start fails when its core traps, a sound file is judged invalid, or the room is never drawn;',
  );
  console.log(
    ' p: two-sided Fisher exact test of failed starts against the first build, the chance of a',
  );
  console.log(' difference at least this large if both failed equally often)');
}

const [mode, ...args] = process.argv.slice(2);
if (mode === 'classify') console.log(classify(readFileSync(args[0], 'utf8')));
else if (mode === 'summary') summary(args);
else {
  console.error('usage: node cold_starts.mjs classify <start.out> | summary <dir> ...');
  process.exit(2);
}
