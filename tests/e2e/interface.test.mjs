// The game view's tool bar and sheets in Chromium, through the page's controls as a person uses
// them: every sheet choice reaches the room view and the stored `nook.settings`, and comes back
// after a reload; reset to defaults; the home button; the portrait and landscape layouts; the
// bar's buttons by room and automation; and the accessibility tree of the bar and each sheet.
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
const cleanups = [];

before(async () => {
  built('build/web/game/index.html');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
  cleanups.push(() => server.close());
});

after(async () => {
  await browser?.close();
  for (const cleanup of cleanups.reverse()) await cleanup();
});

const PORTRAIT = { width: 390, height: 844 };
const LANDSCAPE = { width: 1280, height: 800 };

/** The game at `url` in a fresh context, once it has drawn its room and shows its bar. */
async function openGame(t, { url = server.url, viewport = PORTRAIT, webdriver = true } = {}) {
  const { context, page, errors, bundle } = await openGamePage(browser, url, {
    // No sheet slides: the waits are for what the choices do, not for the motion.
    contextOptions: { viewport, reducedMotion: 'reduce' },
    webdriver,
  });
  t.after(() => context.close());
  assert.equal(bundle, 'loaded', errors().join('\n'));
  await page.locator('nav.bar button').first().waitFor({ timeout: 60_000 });
  t.after(() => assert.deepEqual(errors(), []));
  return { context, page };
}

const tool = (page, name) => page.locator('nav.bar').getByRole('button', { name, exact: true });
const sheet = (page, name) => page.getByRole('dialog', { name });
const chip = (page, group, name) =>
  page.getByRole('radiogroup', { name: group }).getByRole('radio', { name, exact: true });

/** The stored settings record, once `ready(record)` holds for it. */
async function storedWhen(page, ready) {
  const handle = await page.waitForFunction((source) => {
    const text = localStorage.getItem('nook.settings');
    const record = text ? JSON.parse(text) : null;
    // eslint-disable-next-line no-new-func
    return record && new Function('s', `return (${source})(s)`)(record) ? record : null;
  }, ready.toString());
  return handle.jsonValue();
}

const state = (page) => page.evaluate(() => nook.state());
const pixels = (page) => page.evaluate(() => nook.pixels());

async function closeSheet(page, name) {
  await page.keyboard.press('Escape');
  await sheet(page, name).waitFor({ state: 'detached' });
}

describe('interface', () => {
  it('sends every sheet choice to the room view and storage, restores it, and resets', async (t) => {
    const { page } = await openGame(t);

    await tool(page, 'World').click();
    await sheet(page, 'World').waitFor();
    assert.equal(await tool(page, 'World').getAttribute('aria-expanded'), 'true');
    const evening = await pixels(page);
    const eveningTime = await page.locator('.info-card .time').textContent();
    await chip(page, 'Time of day', 'Night').click();
    await storedWhen(page, (s) => s.time === 'night');
    await page.waitForFunction(
      (before) => document.querySelector('.info-card .time').textContent !== before,
      eveningTime,
    );
    assert.notEqual(await pixels(page), evening, 'the sky follows the time preset');

    const summer = await pixels(page);
    await chip(page, 'Season', 'Winter').click();
    await storedWhen(page, (s) => s.season === 'winter');
    assert.equal((await state(page)).season, 'winter');
    assert.notEqual(await pixels(page), summer, 'the trees follow the season');

    await chip(page, 'Weather', 'Rainy').click();
    await storedWhen(page, (s) => s.weather === 'rainy' && s.custom === null);
    assert.equal((await state(page)).weather.precip, 'rain');
    assert.equal(await chip(page, 'Weather', 'Rainy').getAttribute('aria-checked'), 'true');
    await closeSheet(page, 'World');
    assert.equal(await tool(page, 'World').getAttribute('aria-expanded'), 'false');

    await tool(page, 'Lights').click();
    const lit = await pixels(page);
    const desk = sheet(page, 'Lights').getByRole('switch', { name: 'Desk lamp' });
    assert.equal(await desk.getAttribute('aria-checked'), 'true');
    await desk.click();
    await storedWhen(page, (s) => s.lights.nook.desk === false);
    assert.equal((await state(page)).env.lights.desk, false);
    assert.equal(await desk.getAttribute('aria-checked'), 'false');
    assert.notEqual(await pixels(page), lit, 'the lamp goes dark in the picture');

    await closeSheet(page, 'Lights');
    await tool(page, 'Advanced').click();
    await sheet(page, 'Advanced').waitFor();
    const { focal } = await state(page);
    await chip(page, 'View angle', 'Wide 90°').click();
    await storedWhen(page, (s) => s.fov === 90);
    await page.waitForFunction((before) => nook.state().focal < before, focal);
    const wide = (await state(page)).focal;
    await chip(page, 'Fog', 'Dense').click();
    const custom = await storedWhen(page, (s) => s.weather === 'custom');
    assert.equal(custom.custom.fog, 1);
    assert.equal(custom.custom.precip, 'rain', 'the custom weather starts from the shown one');
    assert.equal((await state(page)).weather.fog, 1);
    await closeSheet(page, 'Advanced');

    await tool(page, 'World').click();
    await sheet(page, 'World').waitFor();
    assert.equal(
      await page
        .getByRole('radiogroup', { name: 'Weather' })
        .locator('[aria-checked="true"]')
        .count(),
      0,
      'no preset is chosen while the weather is custom',
    );
    await closeSheet(page, 'World');
    await tool(page, 'Settings').click();
    const music = sheet(page, 'Settings').getByRole('slider', { name: 'Music' });
    // Moving the slider without letting go changes the volume but writes nothing.
    await music.evaluate((input) => {
      input.value = '20';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    assert.equal(await music.getAttribute('aria-valuetext'), '20%');
    assert.equal(
      JSON.parse(await page.evaluate(() => localStorage.getItem('nook.settings'))).music,
      0.5,
    );
    await music.evaluate((input) => input.dispatchEvent(new Event('change', { bubbles: true })));
    const kept = await storedWhen(page, (s) => s.music === 0.2);

    await page.reload();
    await page.waitForFunction(() => nook.state().phase === 'ready' && nook.state().env);
    await tool(page, 'World').waitFor();
    const back = await state(page);
    assert.equal(back.season, 'winter');
    assert.equal(back.env.lights.desk, false);
    assert.equal(back.weather.fog, 1);
    assert.equal(back.focal, wide);
    await tool(page, 'World').click();
    assert.equal(await chip(page, 'Time of day', 'Night').getAttribute('aria-checked'), 'true');
    await closeSheet(page, 'World');
    await tool(page, 'Settings').click();
    assert.equal(
      await sheet(page, 'Settings').getByRole('slider').getAttribute('aria-valuetext'),
      '20%',
    );
    assert.deepEqual(
      JSON.parse(await page.evaluate(() => localStorage.getItem('nook.settings'))),
      kept,
    );
    await closeSheet(page, 'Settings');

    await tool(page, 'Advanced').click();
    await sheet(page, 'Advanced').getByRole('button', { name: 'Reset to defaults' }).click();
    const reset = await storedWhen(page, (s) => s.time === 'sunset');
    assert.deepEqual(
      { ...reset, lights: reset.lights.nook },
      {
        lights: { desk: true, floor: false, ceiling: false },
        switches: reset.switches,
        time: 'sunset',
        season: 'summer',
        weather: reset.weather,
        custom: null,
        music: 0.5,
        fov: null,
        turn: 1,
        smooth: 0.1,
        centred: false,
      },
    );
    const after = await state(page);
    assert.equal(after.season, 'summer');
    assert.equal(after.env.lights.desk, true);
    assert.notEqual(after.weather.fog, 1);
    assert.ok(after.focal > back.focal, 'the room’s own view angle is back');
  });

  it('enables the home button away from home, and walks back with it', async (t) => {
    const { page } = await openGame(t);
    const home = tool(page, 'Return to start');
    await page.waitForFunction(() => nook.state().env);
    assert.equal(await home.isDisabled(), true);
    await page.evaluate(() => nook.look(40, 0));
    await page.waitForFunction(() => !document.querySelector('nav.bar button.home').disabled);
    await home.click();
    // The turn back runs on the room's time, which a loaded machine's few frames move slowly.
    await page.waitForFunction(() => document.querySelector('nav.bar button.home').disabled, null, {
      timeout: 60_000,
    });
    // A turn that ends a hair below zero rounds to -0, which strict equality tells from 0.
    assert.equal(Math.round((await state(page)).yawTarget) + 0, 0);
  });

  it('shows the info card under the bar in portrait and as a sheet in landscape', async (t) => {
    const { page } = await openGame(t);
    const inline = page.locator('main .info > .info-card');
    await inline.waitFor();
    assert.equal(await tool(page, 'Now').count(), 0);
    const [bar, canvas, card] = await Promise.all(
      ['nav.bar', 'canvas.screen', '.info'].map((s) => page.locator(s).boundingBox()),
    );
    assert.ok(Math.abs(bar.width - canvas.width) < 1, `bar ${bar.width}, canvas ${canvas.width}`);
    assert.ok(Math.abs(bar.y - (canvas.y + canvas.height)) < 1, 'the bar sits under the canvas');
    assert.ok(card.y >= bar.y + bar.height - 1, 'the card sits under the bar');
    assert.match(await inline.locator('.time').textContent(), /\d\d:\d\d/);
    assert.match(await inline.locator('.temperature').textContent(), /^-?\d+°$/);

    await page.setViewportSize({ width: 844, height: 390 });
    await tool(page, 'Now').waitFor();
    assert.equal(await inline.count(), 0);
    assert.ok(await page.locator('main.nook-game.floating').count());
    await tool(page, 'Now').click();
    await sheet(page, 'Now').locator('.info-card').waitFor();

    // Turning back to portrait closes the info sheet, and the card is inline again.
    await page.setViewportSize(PORTRAIT);
    await sheet(page, 'Now').waitFor({ state: 'detached' });
    await inline.waitFor();
  });

  it('shrinks the canvas and the bar with the window', async (t) => {
    const { page } = await openGame(t, { viewport: LANDSCAPE });
    await page.setViewportSize(PORTRAIT);
    await page.waitForFunction(
      (width) => document.querySelector('canvas.screen').getBoundingClientRect().width <= width,
      PORTRAIT.width,
    );
    const [bar, canvas] = await Promise.all(
      ['nav.bar', 'canvas.screen'].map((s) => page.locator(s).boundingBox()),
    );
    assert.ok(canvas.x >= 0 && bar.x >= 0, `canvas at ${canvas.x}, bar at ${bar.x}`);
    assert.ok(bar.x + bar.width <= PORTRAIT.width + 1, `bar ${bar.width} wide`);
  });

  it("lets a press between the floating bar's groups reach the room", async (t) => {
    const { page } = await openGame(t, { viewport: LANDSCAPE });
    await page.locator('main.nook-game.floating').waitFor();
    const bar = await page.locator('nav.bar').boundingBox();
    const hit = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x, y)?.classList.contains('screen'),
      [bar.x + bar.width / 2, bar.y + bar.height / 2],
    );
    assert.equal(hit, true);
  });

  it('switches sheets by the bar while one is open, and closes by its button or the backdrop', async (t) => {
    for (const viewport of [LANDSCAPE, PORTRAIT]) {
      const { page } = await openGame(t, { viewport });
      /** A press as a pointer lands it: on whatever lies on top at the button's middle. */
      const press = async (name) => {
        const box = await tool(page, name).boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      };
      const at = `${viewport.width} × ${viewport.height}`;
      await press('Lights');
      await sheet(page, 'Lights').waitFor();
      // Past the backdrop's grace time, so that a press landing on it would close the sheet.
      await page.waitForTimeout(400);
      await press('World');
      await sheet(page, 'World').waitFor();
      assert.equal(await sheet(page, 'Lights').count(), 0, at);
      assert.equal(await tool(page, 'World').getAttribute('aria-expanded'), 'true', at);
      assert.equal(await tool(page, 'Lights').getAttribute('aria-expanded'), 'false', at);
      const focusedSheet = await page.evaluate(() => {
        const dialog = document.activeElement?.closest('[role="dialog"]');
        return (
          dialog && document.getElementById(dialog.getAttribute('aria-labelledby')).textContent
        );
      });
      assert.equal(focusedSheet, 'World', `${at}: the new sheet has the focus`);
      await closeSheet(page, 'World');
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
        'World',
        `${at}: the focus is back on the button that opened the sheet`,
      );

      // The open sheet's own button closes it; so does a press on the room above it.
      await press('Lights');
      await sheet(page, 'Lights').waitFor();
      await page.waitForTimeout(400);
      await press('Lights');
      await sheet(page, 'Lights').waitFor({ state: 'detached' });
      await press('Lights');
      await sheet(page, 'Lights').waitFor();
      await page.waitForTimeout(400);
      const eye = (await state(page)).eye;
      const canvas = await page.locator('canvas.screen').boundingBox();
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height * 0.2);
      await sheet(page, 'Lights').waitFor({ state: 'detached' });
      assert.deepEqual((await state(page)).eye, eye, `${at}: the press closed the sheet, no walk`);
    }
  });

  it('offers a lights button only for a room with lights, and Advanced only under automation', async (t) => {
    const dir = await mkdtemp(join(tmpdir(), 'nook-ui-'));
    cleanups.push(() => rm(dir, { recursive: true, force: true }));
    const content = join(dir, 'content');
    await cp(built('build/content'), content, { recursive: true });
    const roomFile = join(content, 'rooms', 'nook.json');
    const room = JSON.parse(await readFile(roomFile, 'utf8'));
    for (const light of Object.values(room.lights)) delete light.switch;
    room.lights = {};
    await writeFile(roomFile, JSON.stringify(room));
    execFileSync(built('build/bin/nook-cli'), ['bundle', content, join(dir, 'bundle')], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const own = await start({ root: repoPath('build/web'), port: 0, bundle: join(dir, 'bundle') });
    cleanups.push(() => own.close());

    const { page } = await openGame(t, { url: own.url, webdriver: false });
    const names = await page
      .locator('nav.bar button')
      .evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')));
    assert.deepEqual(names, ['Return to start', 'World', 'Settings']);
  });

  it('names every control of the bar and of each open sheet, and hides nothing focusable', async (t) => {
    const { context, page } = await openGame(t, { viewport: LANDSCAPE });
    const cdp = await context.newCDPSession(page);
    const CONTROLS = new Set([
      'button',
      'switch',
      'radio',
      'slider',
      'radiogroup',
      'group',
      'dialog',
    ]);
    for (const name of ['Lights', 'Now', 'World', 'Settings', 'Advanced']) {
      await tool(page, name).click();
      await sheet(page, name).waitFor();
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      const unnamed = nodes
        .filter((node) => !node.ignored && CONTROLS.has(node.role?.value))
        .filter((node) => !node.name?.value?.trim())
        .map((node) => node.role.value);
      assert.deepEqual(unnamed, [], `${name}: controls without a name`);
      const hiddenFocusable = nodes.filter(
        (node) =>
          node.ignored && node.properties?.some((p) => p.name === 'focusable' && p.value.value),
      );
      assert.deepEqual(hiddenFocusable, [], `${name}: focusable but hidden`);
      const roles = new Set(nodes.filter((n) => !n.ignored).map((n) => n.role?.value));
      assert.ok(roles.has('dialog') && roles.has('navigation'), `${name}: ${[...roles]}`);
      await closeSheet(page, name);
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
        name,
        'the focus is back on the button that opened the sheet',
      );
    }
  });
});
