// The web variant of the platform bridge in Chromium: the game page reads its settings and saved
// game from the browser's real local storage and writes them back, and never fetches the
// native variant's module. (A stored saved game is kept only for a room the bundle has; the
// carried bundle has none yet, so here every start writes a new one.)
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, openGame, repoPath } from './harness.mjs';

const SETTINGS_KEYS = [
  'lights',
  'switches',
  'time',
  'season',
  'weather',
  'custom',
  'music',
  'fov',
  'turn',
  'smooth',
  'centred',
];

const errorsOf = (messages) =>
  messages.filter(({ type }) => type === 'error' || type === 'pageerror').map(({ text }) => text);

let browser;
let server;

before(async () => {
  built('build/web/game/index.html');
  built('build/web/bundle/manifest.json');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

/** The page's outcome and what it left in local storage. */
async function stored(page) {
  return page.evaluate(() => ({
    bundle: document.documentElement.dataset.bundle,
    platform: document.documentElement.dataset.platform,
    storage: document.documentElement.dataset.storage,
    settings: localStorage.getItem('nook.settings'),
    save: localStorage.getItem('nook.save'),
    scripts: performance.getEntriesByType('resource').map(({ name }) => name),
  }));
}

async function reload(page) {
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.bundle, null, {
    timeout: 60_000,
  });
  return stored(page);
}

describe('web platform bridge', () => {
  it('keeps settings and the saved game in local storage across reloads', async (t) => {
    const { context, page, messages } = await openGame(browser, server.url);
    t.after(() => context.close());

    // A first start stores the defaults and a new saved game.
    const first = await stored(page);
    assert.equal(first.bundle, 'loaded');
    assert.equal(first.platform, 'web');
    assert.equal(first.storage, 'written');
    const settings = JSON.parse(first.settings);
    assert.deepEqual(Object.keys(settings), SETTINGS_KEYS);
    const save = JSON.parse(first.save);
    assert.deepEqual(Object.keys(save), ['version', 'room', 'flags', 'items']);
    assert.equal(save.version, 1);
    assert.deepEqual([save.flags, save.items], [[], []]);

    // What the user had stored is read back through the core's checks: a kept choice stays,
    // one that is no choice takes its default; an outdated saved game gives a new one.
    await page.evaluate(
      ([settingsText, saveText]) => {
        localStorage.setItem('nook.settings', settingsText);
        localStorage.setItem('nook.save', saveText);
      },
      [
        JSON.stringify({ ...settings, music: 0.25, fov: 75, smooth: 0.25 }),
        JSON.stringify({ ...save, version: 2, flags: ['lamp-on'] }),
      ],
    );
    const second = await reload(page);
    assert.equal(second.storage, 'written');
    assert.deepEqual(JSON.parse(second.settings), {
      ...settings,
      music: 0.25,
      fov: null,
      smooth: 0.25,
    });
    assert.equal(second.save, first.save);

    // Unchanged by a start that reads what the last one wrote.
    const third = await reload(page);
    assert.equal(third.settings, second.settings);
    assert.equal(third.save, first.save);

    assert.deepEqual(errorsOf(messages), []);
  });

  it('never fetches the native variant', async (t) => {
    const chunks = (await readdir(built('build/web/assets'))).filter((name) =>
      /^native-.*\.js$/.test(name),
    );
    assert.equal(chunks.length, 1, 'the build has the native variant as a chunk of its own');
    const { context, page } = await openGame(browser, server.url);
    t.after(() => context.close());
    const { bundle, scripts } = await stored(page);
    assert.equal(bundle, 'loaded');
    // The page's own script is seen, so the timing entries do list what the page fetched.
    assert.ok(
      scripts.some((url) => /\/assets\/game\/game-[^/]*\.js$/.test(url)),
      scripts.join('\n'),
    );
    assert.deepEqual(
      scripts.filter((url) => url.includes(`/assets/${chunks[0]}`)),
      [],
    );
  });
});
