// The built game page in Chromium, driven through the automation interface: a boot to `ready`
// with the carried bundle, a chosen weather over the live one, a start while the page is hidden,
// bundles that cannot start, and the page without automation.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, openGame, repoPath } from './harness.mjs';

let browser;
let server;
const cleanups = [];

before(async () => {
  built('build/web/game/index.html');
  built('build/web/bundle/manifest.json');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
  cleanups.push(() => server.close());
});

after(async () => {
  await browser?.close();
  for (const cleanup of cleanups.reverse()) await cleanup();
});

/**
 * A bundle made from the shipped content (the tree the generators wrote, build/content) after
 * `change(dir)`, served by a server of its own.
 */
async function serveChangedBundle(change) {
  const dir = await mkdtemp(join(tmpdir(), 'nook-game-'));
  cleanups.push(() => rm(dir, { recursive: true, force: true }));
  const content = join(dir, 'content');
  await cp(built('build/content'), content, { recursive: true });
  await change(content);
  execFileSync(built('build/bin/nook-cli'), ['bundle', content, join(dir, 'bundle')], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const own = await start({ root: repoPath('build/web'), port: 0, bundle: join(dir, 'bundle') });
  cleanups.push(() => own.close());
  return own;
}

async function editJson(path, edit) {
  const value = JSON.parse(await readFile(path, 'utf8'));
  edit(value);
  await writeFile(path, JSON.stringify(value, null, 2));
}

/**
 * A fresh page of the game, answered as the shell answers. `hidden` starts it hidden (a stand-in
 * for the browser's visibility, which headless Chromium never changes: `__setHidden(bool)`
 * changes it later), and `clock` gives it a controlled clock.
 */
async function newGame(url, { hidden = false, clock = false, webdriver = true } = {}) {
  return openGame(browser, url, {
    clock,
    webdriver,
    until: 'load',
    initArg: hidden,
    init: (hidden) => {
      let isHidden = hidden;
      Object.defineProperty(Document.prototype, 'visibilityState', {
        get: () => (isHidden ? 'hidden' : 'visible'),
      });
      Object.defineProperty(Document.prototype, 'hidden', { get: () => isHidden });
      window.__setHidden = (value) => {
        isHidden = value;
        document.dispatchEvent(new Event('visibilitychange'));
      };
      // Counts the display frames the page asks for, so that a test can see it asks for none.
      const request = window.requestAnimationFrame.bind(window);
      window.__frames = 0;
      window.requestAnimationFrame = (callback) => {
        window.__frames++;
        return request(callback);
      };
    },
  });
}

/** The signals logged so far, as `kind` or `boot <phase>`. */
const trail = (page) =>
  page.evaluate(() =>
    nook
      .since(0)
      .map(({ signal }) => (signal.kind === 'boot' ? `boot ${signal.phase}` : signal.kind)),
  );

const bootOutcome = (page, timeout = 60_000) =>
  page.waitForFunction(
    () =>
      ['ready', 'failed'].includes(window.nook?.state().phase) &&
      window.nook
        .since(0)
        .some(
          ({ signal }) =>
            signal.kind === 'rendered' || (signal.kind === 'boot' && signal.phase === 'failed'),
        ),
    null,
    { timeout },
  );

describe('game page', () => {
  it('boots to ready with the carried bundle, draws, and lifts the overlay', async (t) => {
    const { context, page, messages, errors } = await newGame(server.url);
    t.after(() => context.close());
    await bootOutcome(page);
    await page.waitForFunction(() => !document.querySelector('[data-boot]'));

    const state = await page.evaluate(() => nook.state());
    assert.equal(state.phase, 'ready');
    assert.equal(state.source, 'bundle');
    assert.equal(
      state.version,
      JSON.parse(await readFile(repoPath('build/web/bundle/manifest.json'), 'utf8')).version,
    );
    assert.equal(state.save.room, 'nook');
    assert.ok(state.screen[0] >= 160 && state.screen[1] >= 144, `screen ${state.screen}`);
    assert.equal(state.timeScale, 1);

    const kinds = await trail(page);
    assert.deepEqual(kinds.slice(0, 2), ['boot checking', 'boot ready']);
    for (const kind of ['env', 'saved', 'rendered', 'update'])
      assert.ok(kinds.includes(kind), kinds.join(' '));
    assert.equal(kinds.filter((kind) => kind === 'rendered').length, 1);
    assert.deepEqual(
      await page.evaluate(() => nook.pixels().slice(0, 22)),
      'data:image/png;base64,',
    );
    assert.deepEqual(errors(), []);

    const figure = messages.find(({ text }) => text.startsWith('first frame drawn '));
    assert.ok(figure, 'the page prints when its first frame was drawn');
    t.diagnostic(figure.text);
  });

  it('keeps the temperature and the wind not given live under a chosen weather', async (t) => {
    const { context, page, errors } = await newGame(server.url);
    t.after(() => context.close());
    await bootOutcome(page);
    const { summer, winter, shown } = await page.evaluate(() => {
      const liveIn = (season) => {
        nook.setSeason(season);
        nook.setWeather(null);
        return nook.state().weather;
      };
      const summer = liveIn('summer');
      const winter = liveIn('winter');
      // A preset's fields carry no temperature, and a wind given in part leaves the rest live.
      nook.setSeason('summer');
      nook.setWeather({ cover: 0.8, clouds: 'stratus', precip: 'none', intensity: 0, fog: 0.05 });
      nook.setWind({ speed: 9 });
      nook.setSeason('winter');
      return { summer, winter, shown: nook.state().weather };
    });
    const seen = JSON.stringify({ summer, winter, shown });
    assert.ok(summer.temperature - winter.temperature > 5, seen);
    assert.ok(Math.abs(shown.temperature - winter.temperature) < 0.01, seen);
    assert.ok(Math.abs(shown.wind.from - winter.wind.from) < 0.01, seen);
    assert.equal(shown.wind.speed, 9);
    assert.equal(shown.cover, 0.8);
    assert.deepEqual(errors(), []);
  });

  it('does not declare a room late that started hidden, and draws nothing while hidden', async (t) => {
    const { context, page, errors } = await newGame(server.url, { hidden: true, clock: true });
    t.after(() => context.close());
    await page.waitForFunction(() => window.nook?.state().phase === 'ready', null, {
      timeout: 60_000,
    });
    const framesAsked = await page.evaluate(() => __frames);
    await page.clock.fastForward(20_000);
    assert.equal(await page.evaluate(() => nook.state().phase), 'ready');
    assert.equal(await page.evaluate(() => __frames), framesAsked);
    assert.ok(!(await trail(page)).includes('rendered'));

    await page.evaluate(() => __setHidden(false));
    await page.clock.runFor(1000);
    await page.waitForFunction(() =>
      nook.since(0).some(({ signal }) => signal.kind === 'rendered'),
    );
    assert.deepEqual(
      (await trail(page)).filter((kind) => kind.startsWith('boot')),
      ['boot checking', 'boot ready'],
    );
    assert.deepEqual(errors(), []);

    // Hidden again: not one more display frame is asked for.
    await page.evaluate(() => __setHidden(true));
    const before = await page.evaluate(() => __frames);
    await page.clock.runFor(1000);
    assert.equal(await page.evaluate(() => __frames), before);
  });

  it('shows the failure panel in the overlay after the retry when the room is never drawn', async (t) => {
    // The game names a start room that the bundle does not have: nothing is ever drawn.
    const own = await serveChangedBundle((content) =>
      editJson(join(content, 'game.json'), (game) => {
        game.rooms = {};
      }),
    );
    const { context, page, errors } = await newGame(own.url, { clock: true });
    t.after(() => context.close());
    await page.waitForFunction(() => window.nook?.state().phase === 'ready', null, {
      timeout: 60_000,
    });
    const boots = (phase) =>
      page.evaluate(
        (phase) =>
          nook.since(0).filter(({ signal }) => signal.kind === 'boot' && signal.phase === phase)
            .length,
        phase,
      );
    // 15 s without a frame, then the retry 1.5 s later, and 15 s more.
    await page.clock.fastForward(15_000);
    await page.clock.fastForward(1_500);
    await page.waitForFunction(
      () => nook.since(0).filter(({ signal }) => signal.phase === 'ready').length === 2,
    );
    assert.equal(await boots('checking'), 2);
    await page.clock.fastForward(15_000);
    await page.waitForFunction(() => nook.state().phase === 'failed');

    const panel = page.locator('[data-boot].boot-failed [role="alert"]');
    assert.equal(await panel.locator('p').textContent(), 'The game could not start.');
    assert.equal((await panel.locator('button.retry').textContent()).trim(), 'Try again');
    assert.deepEqual(
      (await trail(page)).filter((kind) => kind.startsWith('boot')),
      ['boot checking', 'boot ready', 'boot checking', 'boot ready', 'boot failed'],
    );
    const reports = errors();
    assert.equal(
      reports.filter((text) => text.includes('the room was not drawn in time')).length,
      2,
      reports.join('\n'),
    );

    // "Try again" brings the dots back and starts over.
    await panel.locator('button.retry').click();
    await page.waitForFunction(
      () => !document.querySelector('[data-boot]').classList.contains('boot-failed'),
    );
    assert.equal(await page.locator('[data-boot] .boot-dots').isVisible(), true);
  });

  it('reports a bundle that breaks its schema by file and issue, and fails after the retry', async (t) => {
    const own = await serveChangedBundle((content) =>
      editJson(join(content, 'palette.json'), (palette) => {
        palette.bases[0].hex = palette.bases[0].hex.toUpperCase();
      }),
    );
    const { context, page, errors } = await newGame(own.url);
    t.after(() => context.close());
    await page.waitForFunction(() => window.nook?.state().phase === 'failed', null, {
      timeout: 60_000,
    });

    // Each of the two attempts reports the carried bundle by file, once on each of two cores,
    // then gives up.
    const reports = errors();
    assert.equal(reports.length, 6, reports.join('\n---\n'));
    assert.equal(reports[1], reports[0]);
    assert.equal(reports[2], 'start-up failed: no content on this device starts');
    const marker = 'palette.json: ';
    assert.ok(reports[0].includes(marker), reports[0]);
    const issues = JSON.parse(reports[0].slice(reports[0].indexOf(marker) + marker.length));
    assert.ok(
      issues.some(({ path, message }) => JSON.stringify(path) === '["bases",0,"hex"]' && message),
      reports[0],
    );
  });

  it('has no automation interface when the page is not driven by automation', async (t) => {
    const { context, page, errors } = await newGame(server.url, { webdriver: false });
    t.after(() => context.close());
    await page.waitForFunction(() => !document.querySelector('[data-boot]'), null, {
      timeout: 60_000,
    });
    assert.equal(await page.evaluate(() => 'nook' in window), false);
    assert.equal(await page.locator('canvas.screen').count(), 1);
    assert.deepEqual(errors(), []);
  });

  it('has an icon and a favicon, and says without script that it needs script', async (t) => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    t.after(() => context.close());
    const page = await context.newPage();
    await page.goto(server.url);
    const icon = await page.locator('link[rel="icon"]').evaluate((link) => link.href);
    for (const [address, type] of [
      [icon, 'image/png'],
      [new URL('/favicon.ico', server.url).href, 'image/x-icon'],
    ]) {
      const answer = await fetch(address);
      assert.deepEqual([answer.status, answer.headers.get('content-type')], [200, type], address);
    }
    // The loading dots stop and the overlay says why nothing comes.
    // (Playwright's text search leaves <noscript> out, so the note is found by its class.)
    const note = page.locator('.boot noscript .boot-noscript');
    assert.equal(await note.isVisible(), true);
    assert.match(await note.innerText(), /^Mossmellow needs JavaScript to run\./);
    assert.equal(await page.locator('.boot-dots').isVisible(), false);
  });
});
