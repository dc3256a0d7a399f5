// What the game screen shows around the room in Chromium, at phone and desktop sizes, pressed and
// keyed as a person does: the say line over the room, whole and centred, clear of the tool bar;
// sheets that never cut through the bar, whose buttons stay pressable; the disabled home button
// keeping its fill; the focus after turning to portrait closes the info sheet; the bar at 400 %
// zoom; the info card of a room without a cat; and radio groups as one Tab stop each.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, openGame as openGamePage, repoPath } from './harness.mjs';

let browser;
let server;
/** A server of the shipped room, changed to say a line on entry and to have no cat. */
let saying;
const cleanups = [];
const LINE = 'The rain taps on the window while the kettle starts to sing on the stove.';

before(async () => {
  built('build/web/game/index.html');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
  cleanups.push(() => server.close());

  const dir = await mkdtemp(join(tmpdir(), 'nook-screen-'));
  cleanups.push(() => rm(dir, { recursive: true, force: true }));
  const content = join(dir, 'content');
  await cp(built('build/content'), content, { recursive: true });
  const roomFile = join(content, 'rooms', 'nook.json');
  const room = JSON.parse(await readFile(roomFile, 'utf8'));
  room.scripts = [{ on: 'enter', do: [{ say: LINE }] }];
  await writeFile(roomFile, JSON.stringify(room));
  const gameFile = join(content, 'game.json');
  const game = JSON.parse(await readFile(gameFile, 'utf8'));
  delete game.cat;
  await writeFile(gameFile, JSON.stringify(game));
  execFileSync(built('build/bin/nook-cli'), ['bundle', content, join(dir, 'bundle')], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  saying = await start({ root: repoPath('build/web'), port: 0, bundle: join(dir, 'bundle') });
  cleanups.push(() => saying.close());
});

after(async () => {
  await browser?.close();
  for (const cleanup of cleanups.reverse()) await cleanup();
});

/** The game in a fresh context at `viewport`, once it shows its bar. */
async function openGame(t, viewport, url = server.url) {
  const { context, page, errors, bundle } = await openGamePage(browser, url, {
    contextOptions: { viewport, reducedMotion: 'reduce' },
  });
  t.after(() => context.close());
  assert.equal(bundle, 'loaded', errors().join('\n'));
  await page.locator('nav.bar button').first().waitFor({ timeout: 60_000 });
  t.after(() => assert.deepEqual(errors(), []));
  return page;
}

const boxes = (page, selector) =>
  page.locator(selector).evaluateAll((elements) =>
    elements.map((e) => {
      const { left, top, right, bottom } = e.getBoundingClientRect();
      return { left, top, right, bottom, name: e.getAttribute('aria-label') };
    }),
  );
const overlap = (a, b) =>
  a.left < b.right - 0.5 &&
  b.left < a.right - 0.5 &&
  a.top < b.bottom - 0.5 &&
  b.top < a.bottom - 0.5;
const inside = (a, b) =>
  a.left >= b.left - 0.5 &&
  a.right <= b.right + 0.5 &&
  a.top >= b.top - 0.5 &&
  a.bottom <= b.bottom + 0.5;
const size = ({ width, height }) => `${width} × ${height}`;

const PHONES = [
  { width: 390, height: 844 },
  { width: 568, height: 320 },
  { width: 667, height: 375 },
  { width: 740, height: 360 },
  { width: 844, height: 390 },
];
const DESKTOPS = [
  { width: 900, height: 560 },
  { width: 1280, height: 800 },
];

describe('the game screen', () => {
  it('shows the say line over the room, clear of the bar, centred at its full width', async (t) => {
    for (const viewport of [...PHONES, ...DESKTOPS]) {
      const page = await openGame(t, viewport, saying.url);
      const at = size(viewport);
      await page.locator('p.say.said').waitFor({ timeout: 60_000 });
      const [say] = await boxes(page, 'p.say');
      const [canvas] = await boxes(page, 'canvas.screen');
      const [stage] = await boxes(page, '.stage');
      assert.ok(inside(say, canvas), `${at}: the line ${JSON.stringify(say)} lies over the room`);
      for (const button of await boxes(page, 'nav.bar button'))
        assert.ok(!overlap(say, button), `${at}: the line is clear of ${button.name}`);
      const middle = (b) => (b.left + b.right) / 2;
      assert.ok(Math.abs(middle(say) - middle(stage)) < 1, `${at}: centred`);
      // As wide as its text on one line, up to the widest it may be.
      const natural = await page.locator('p.say').evaluate((p) => {
        const probe = p.cloneNode(true);
        probe.style.cssText = 'position: fixed; width: max-content; max-width: none; left: 0';
        p.parentElement.append(probe);
        const width = probe.getBoundingClientRect().width;
        probe.remove();
        return width;
      });
      const widest = Math.min(733, stage.right - stage.left - 24);
      assert.ok(
        say.right - say.left >= Math.min(natural, widest) - 1,
        `${at}: ${say.right - say.left} px wide, its text takes ${natural}, room for ${widest}`,
      );
    }
  });

  it('opens sheets clear of the tool bar or over all of it; the buttons it leaves are pressable', async (t) => {
    // 320 × 200 is a small window at 400 % zoom: too little room beside the bar for a sheet.
    const zoomed = { width: 320, height: 200 };
    for (const viewport of [PHONES[0], PHONES[4], ...DESKTOPS, zoomed]) {
      const page = await openGame(t, viewport);
      const at = size(viewport);
      for (const name of ['Lights', 'Now', 'World', 'Settings', 'Advanced']) {
        const tool = page.locator('nav.bar').getByRole('button', { name, exact: true });
        if ((await tool.count()) === 0) continue;
        await tool.click();
        const dialog = page.getByRole('dialog', { name });
        await dialog.waitFor();
        const [sheet] = await boxes(page, '[role="dialog"]');
        const bar = await boxes(page, 'nav.bar button');
        const covered = bar.filter((button) => overlap(sheet, button));
        if (viewport === zoomed) {
          assert.equal(covered.length, bar.length, `${at}, ${name}: the sheet covers the bar`);
          for (const button of bar)
            assert.ok(inside(button, sheet), `${at}, ${name}: ${button.name} is covered whole`);
        } else {
          assert.deepEqual(
            covered.map((b) => b.name),
            [],
            `${at}, ${name}: buttons under the sheet`,
          );
        }
        for (const button of bar.filter((b) => !covered.includes(b))) {
          const hit = await page.evaluate(
            ({ x, y, label }) =>
              document.elementFromPoint(x, y)?.closest('button')?.getAttribute('aria-label') ===
              label,
            {
              x: (button.left + button.right) / 2,
              y: (button.top + button.bottom) / 2,
              label: button.name,
            },
          );
          assert.ok(hit, `${at}, ${name}: ${button.name} is on top where it shows`);
        }
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
      }
    }
  });

  it('keeps the disabled home button filled, with only its icon faded', async (t) => {
    const page = await openGame(t, PHONES[1], saying.url);
    const home = page.locator('nav.bar button.home');
    assert.equal(await home.isDisabled(), true);
    const shot = await home.screenshot();
    // The button's fill beside its icon, a few pixels in from its left edge at mid height.
    const fill = await page.evaluate(async (png) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const rows = [0.3, 0.5, 0.7].map((f) => Math.round(image.height * f));
      return rows.map((y) => [...context.getImageData(4, y, 1, 1).data.slice(0, 3)]);
    }, shot.toString('base64'));
    for (const rgb of fill) assert.deepEqual(rgb, [0x24, 0x24, 0x2a], 'the second panel colour');
  });

  it('gives the focus to the bar when turning to portrait closes the info sheet', async (t) => {
    const page = await openGame(t, PHONES[4]);
    await page.locator('nav.bar').getByRole('button', { name: 'Now', exact: true }).click();
    await page.getByRole('dialog', { name: 'Now' }).waitFor();
    await page.setViewportSize(PHONES[0]);
    await page.getByRole('dialog', { name: 'Now' }).waitFor({ state: 'detached' });
    await page
      .waitForFunction(() => document.activeElement !== document.body, null, { timeout: 5000 })
      .catch(() => {});
    assert.equal(
      await page.evaluate(() => Boolean(document.activeElement?.closest('nav.bar button'))),
      true,
    );
  });

  it('keeps every bar button on screen at 400 % zoom', async (t) => {
    const viewport = { width: 320, height: 200 };
    const page = await openGame(t, viewport);
    for (const button of await boxes(page, 'nav.bar button'))
      assert.ok(
        inside(button, { left: 0, top: 0, right: viewport.width, bottom: viewport.height }),
        `${button.name} at ${JSON.stringify(button)}`,
      );
  });

  it('leaves the cat line out of the info card of a room without a cat', async (t) => {
    const page = await openGame(t, PHONES[0], saying.url);
    const card = page.locator('main .info > .info-card');
    await card.locator('.time').waitFor();
    assert.equal(await card.locator('.cat').count(), 0);
    const shipped = await openGame(t, PHONES[0]);
    await shipped.locator('main .info > .info-card .cat').waitFor();
  });

  it('makes each radio group one Tab stop whose arrow keys move and choose', async (t) => {
    const page = await openGame(t, DESKTOPS[1]);
    await page.locator('nav.bar').getByRole('button', { name: 'World', exact: true }).click();
    const sheet = page.getByRole('dialog', { name: 'World' });
    await sheet.waitFor();
    const focused = () =>
      page.evaluate(() => {
        const e = document.activeElement;
        return `${e?.closest('[role="radiogroup"]')?.getAttribute('aria-label') ?? ''}/${e?.textContent?.trim()}`;
      });
    const checked = (group) =>
      sheet.getByRole('radiogroup', { name: group }).locator('[aria-checked="true"]').textContent();
    // The close button, then one stop in each of the three groups: their chosen chips.
    const stops = [];
    for (let i = 0; i < 4; i += 1) {
      await page.keyboard.press('Tab');
      stops.push(await focused());
    }
    assert.deepEqual(stops, [
      '/',
      `Time of day/${await checked('Time of day')}`,
      `Season/${await checked('Season')}`,
      `Weather/${await checked('Weather')}`,
    ]);
    await page.keyboard.press('Tab');
    assert.equal(await focused(), '/', 'round to the close button');

    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    const season = await checked('Season');
    assert.equal(await focused(), `Season/${season}`);
    const chips = await sheet
      .getByRole('radiogroup', { name: 'Season' })
      .getByRole('radio')
      .allTextContents();
    const at = chips.indexOf(season);
    await page.keyboard.press('ArrowRight');
    const next = chips[(at + 1) % chips.length];
    await page.waitForFunction(
      (next) =>
        document
          .querySelector('[role="radiogroup"][aria-label="Season"] [aria-checked="true"]')
          ?.textContent.trim() === next,
      next,
    );
    assert.equal(await focused(), `Season/${next}`, 'the focus moves with the choice');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    const back = chips[(at - 1 + chips.length) % chips.length];
    await page.waitForFunction(
      (back) => document.activeElement?.textContent?.trim() === back,
      back,
    );
    assert.equal(await checked('Season'), back);
  });
});
