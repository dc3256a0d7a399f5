// Pictures of the game view with each sheet open, at a phone's portrait size and two desktop
// sizes, for looking at: node tests/e2e/screens.mjs [out-dir] (build/screens/chromium by default).
// Not a test: it writes PNGs and prints their paths.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, repoPath, routeLikeShell } from './harness.mjs';

const SIZES = [
  [390, 844],
  [1280, 800],
  [1920, 1080],
];
// The info sheet exists only in landscape; in portrait the card is shown under the bar.
const SHEETS = ['none', 'lights', 'info', 'world', 'settings', 'advanced'];

const out = process.argv[2] ?? repoPath('build/screens/chromium');
await mkdir(out, { recursive: true });
built('build/web/game/index.html');
const server = await start({ root: repoPath('build/web'), port: 0 });
const browser = await launchBrowser();
try {
  for (const [width, height] of SIZES) {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    await routeLikeShell(page);
    await page.goto(server.url);
    await page.locator('nav.bar button').first().waitFor({ timeout: 60_000 });
    // A fixed evening, so that the pictures compare from one run to the next.
    await page.evaluate(() => nook.setClock('2026-09-01T18:30:00'));
    await page.waitForTimeout(1000);
    for (const sheet of SHEETS) {
      const button = page.locator(`nav.bar button.${sheet}`);
      if (sheet !== 'none') {
        if ((await button.count()) === 0) continue;
        await button.click();
        await page.getByRole('dialog').waitFor();
        await page.waitForTimeout(400);
      }
      const path = join(out, `${width}x${height}-${sheet}.png`);
      await page.screenshot({ path });
      console.log(path);
      if (sheet !== 'none') {
        await page.keyboard.press('Escape');
        await page.getByRole('dialog').waitFor({ state: 'detached' });
      }
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
