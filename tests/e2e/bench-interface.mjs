// Figures of the game view's interface in Chromium: the time from navigation to the tool bar
// taking presses, and the page's CPU per display frame with the info card refreshing (portrait),
// without it (landscape), and with a sheet open. A benchmark that prints, never a test; compare
// figures within one run.
//   node tests/e2e/bench-interface.mjs [--seconds n]
import { parseArgs } from 'node:util';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, repoPath, routeLikeShell } from './harness.mjs';

const { values } = parseArgs({ options: { seconds: { type: 'string', default: '5' } } });
const seconds = Number(values.seconds);

built('build/web/game/index.html');
const server = await start({ root: repoPath('build/web'), port: 0 });
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  await context.addInitScript(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.__frames = 0;
    window.requestAnimationFrame = (callback) => {
      window.__frames++;
      return request(callback);
    };
    // The bar takes presses once its buttons are on the page: Svelte adds them with their handlers.
    new MutationObserver((_, observer) => {
      if (document.querySelector('nav.bar button.settings')) {
        window.__barAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  const page = await context.newPage();
  await routeLikeShell(page);
  await page.goto(server.url);
  await page.locator('nav.bar button.settings').waitFor({ timeout: 60_000 });
  const barAt = await page.evaluate(() => window.__barAt);
  const domReady = await page.evaluate(
    () => performance.getEntriesByType('navigation')[0]?.domContentLoadedEventEnd ?? 0,
  );
  console.log(
    `tool bar interactive ${barAt.toFixed(0)} ms after navigation (DOM content loaded at ${domReady.toFixed(0)} ms)`,
  );

  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const task = metrics.find((m) => m.name === 'TaskDuration').value;
    return { task, frames: await page.evaluate(() => window.__frames) };
  };
  const measure = async (label) => {
    await page.waitForTimeout(1000);
    const before = await metric();
    await page.waitForTimeout(seconds * 1000);
    const after = await metric();
    const frames = after.frames - before.frames;
    const ms = ((after.task - before.task) * 1000) / frames;
    console.log(`${label}: ${ms.toFixed(2)} ms page CPU per frame over ${frames} frames`);
  };

  await measure('portrait, info card refreshing');
  await page.locator('nav.bar button.world').click();
  await page.getByRole('dialog').waitFor();
  await measure('portrait, world sheet open');
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await page.setViewportSize({ width: 1280, height: 800 });
  await measure('landscape, no card, no sheet');
  await page.locator('nav.bar button.advanced').click();
  await page.getByRole('dialog').waitFor();
  await measure('landscape, advanced sheet open');
} finally {
  await browser.close();
  await server.close();
}
