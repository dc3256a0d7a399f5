// Frame figures of the shipped room in Chromium (WebGL2 on SwiftShader), beside the native
// renderer's: triangles and draws per frame and the page's CPU time for a frame's step and
// drawing, paced by animation frames and back to back. A benchmark that prints, never a test;
// compare figures within one run.
//   node tests/e2e/bench-frame.mjs [bundle-dir] [--at <ISO time>] [--frames n] [--core <dir>] [--cat-walk]
// --core takes nook-core.mjs and nook-core.wasm from another build, to compare two; --cat-walk
// times the frames with the cat walking across the floor (exploring).
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { start } from '../../tools/serve.mjs';
import { built, copyRenderPage, launchBrowser, openRenderPage, repoPath } from './harness.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    at: { type: 'string', default: '2024-09-01T22:00:00Z' },
    frames: { type: 'string', default: '300' },
    core: { type: 'string' },
    'cat-walk': { type: 'boolean', default: false },
  },
});
const bundleDir = positionals[0] ?? repoPath('build/web/bundle');
const frames = Number(values.frames);
const ROOM = 'nook';
const at = Date.parse(values.at);

const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
const quantile = (list, q) => [...list].sort((x, y) => x - y)[Math.floor((list.length - 1) * q)];

const dir = await mkdtemp(join(tmpdir(), 'nook-bench-'));
let browser;
let server;
try {
  const site = join(dir, 'site');
  await copyRenderPage(site, values.core);
  const native = execFileSync(
    built('build/bin/nook-cli'),
    ['bench', 'frame', '--bundle', bundleDir, '--room', ROOM, '--at', values.at, '--frames', '200'],
    { env: { ...process.env, TZ: 'UTC' }, encoding: 'utf8' },
  );
  console.log(`native: ${native.trim()}`);

  server = await start({ root: site, port: 0, bundle: bundleDir });
  browser = await launchBrowser();
  const context = await browser.newContext({ timezoneId: 'UTC' });
  const drawOn = (page, frameCount, paced) =>
    page.evaluate((args) => window.drawFixture(args), {
      room: ROOM,
      at,
      env: { time: 'night' },
      frames: frameCount,
      paced,
      cat: values['cat-walk'] ? { place: 'rug', activity: 'sit', seconds: 0, request: 'explore' } : null,
    });
  // The first page compiles the programs and warms up; a fresh one is timed.
  const warm = await context.newPage();
  await openRenderPage(warm, server.origin);
  await drawOn(warm, 2, false);
  const timed = await context.newPage();
  await openRenderPage(timed, server.origin);
  // Paced by animation frames, as the game runs: the page's own CPU time per frame. Back to
  // back: a frame also waits while the GPU process (SwiftShader, on the CPU too) catches up, so
  // the mean comes near the GPU's time per frame.
  for (const paced of [true, false]) {
    const { times, figures, errors } = await drawOn(timed, frames, paced);
    if (errors.length) throw new Error(`the room view reported: ${errors.join('; ')}`);
    const settled = times.slice(Math.min(60, times.length - 1));
    const mean = settled.reduce((sum, x) => sum + x, 0) / settled.length;
    console.log(
      paced
        ? `chromium paced: ${figures.triangles} triangles and ${figures.draws} draws per frame, ` +
            `${(figures.redrawn * 100).toFixed(0)} % of the image drawn again; step and ` +
            `drawing (page CPU) over ${settled.length} frames: median ${median(settled).toFixed(3)} ms, ` +
            `90th percentile ${quantile(settled, 0.9).toFixed(3)} ms`
        : `chromium back to back: mean ${mean.toFixed(3)} ms a frame over ${settled.length} frames ` +
            `(the GPU process's pace once its queue is full)`,
    );
  }
} finally {
  await browser?.close();
  await server?.close();
  await rm(dir, { recursive: true, force: true });
}
