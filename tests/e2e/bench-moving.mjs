// Frame figures while moving around, in Chromium through the game page and natively: the page's
// CPU time per display frame standing still, walking and writing, and the time from a drag's
// pointer move to the end of the first frame drawn after it. A benchmark that prints, never a
// test; compare figures within one run.
//   node tests/e2e/bench-moving.mjs
import { execFileSync } from 'node:child_process';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, repoPath, routeLikeShell } from './harness.mjs';

const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
const bench = (...extra) =>
  execFileSync(
    built('build/bin/nook-cli'),
    [
      'bench',
      'frame',
      '--bundle',
      repoPath('build/web/bundle'),
      '--room',
      'nook',
      '--frames',
      '240',
      ...extra,
    ],
    { env: { ...process.env, TZ: 'UTC' }, encoding: 'utf8' },
  )
    .split('\n')[0]
    .replace(/.*over \d+ frames: /, '');
console.log(`native standing: ${bench('--eye', '0,-40')}`);
console.log(`native walking: ${bench('--eye', '0,-40', '--walk', '0,80')}`);
console.log(`native writing: ${bench('--seat', 'chair', '--write', '0')}`);

const browser = await launchBrowser();
const server = await start({ root: repoPath('build/web'), port: 0 });
try {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  // Every display-frame callback timed; pointer moves stamped as they are dispatched.
  await context.addInitScript(() => {
    window.__frameEnds = [];
    window.__frameTimes = [];
    window.__moves = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      request((t) => {
        const begin = performance.now();
        callback(t);
        const end = performance.now();
        window.__frameTimes.push(end - begin);
        window.__frameEnds.push(end);
      });
    window.addEventListener('pointermove', () => window.__moves.push(performance.now()), true);
  });
  const page = await context.newPage();
  await routeLikeShell(page);
  await page.goto(server.url);
  await page.waitForFunction(
    () => window.nook?.since(0).some(({ signal }) => signal.kind === 'rendered'),
    null,
    { timeout: 60_000 },
  );
  await page.waitForFunction(() => !document.querySelector('[data-boot]'));
  const cpu = async (what, seconds) => {
    await page.evaluate(() => (window.__frameTimes = []));
    await page.waitForTimeout(seconds * 1000);
    const times = await page.evaluate(() => window.__frameTimes);
    console.log(
      `chromium ${what}: page CPU per frame median ${median(times).toFixed(3)} ms over ${times.length} frames`,
    );
  };
  await page.evaluate(() => nook.setEye([0, -40]));
  await page.waitForTimeout(500);
  await cpu('standing', 2);
  await page.evaluate(() => nook.walkTo([0, 80]));
  await cpu('walking', 2);

  // Drag latency: one move at a time, each followed by the frames after it.
  await page.evaluate(() => {
    nook.setEye([0, 10]);
    nook.look(0, 0);
  });
  await page.waitForTimeout(500);
  await page.mouse.move(400, 300);
  await page.mouse.down();
  await page.mouse.move(410, 300);
  const latencies = [];
  for (let i = 0; i < 30; i++) {
    await page.evaluate(() => (window.__moves = []));
    await page.mouse.move(420 + i * 3, 300);
    await page.waitForTimeout(50);
    latencies.push(
      await page.evaluate(() => {
        const moved = window.__moves[0];
        return window.__frameEnds.find((end) => end > moved) - moved;
      }),
    );
  }
  await page.mouse.up();
  console.log(
    `chromium drag: pointer move to the end of the first frame after it, median ` +
      `${median(latencies).toFixed(1)} ms over ${latencies.length} moves`,
  );

  // Writing at the desk, reached as a person would: a double click on the chair, then on the
  // papers.
  await page.evaluate(() => {
    nook.setEye([0, 10]);
    nook.look(0, 0);
  });
  await page.waitForTimeout(800);
  const chair = await page.evaluate(() => nook.pointOf('chair'));
  let after = await page.evaluate(() => nook.seq());
  await page.mouse.dblclick(chair.x, chair.y);
  await page.evaluate((after) => nook.next('seated', { seat: 'chair' }, after), after);
  const papers = await page.evaluate(() => nook.pointOf('papers'));
  after = await page.evaluate(() => nook.seq());
  await page.mouse.dblclick(papers.x, papers.y);
  await page.evaluate((after) => nook.next('writing', { on: true }, after), after);
  await cpu('writing', 3);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
