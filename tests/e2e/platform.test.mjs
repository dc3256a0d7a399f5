// The web variant of the platform bridge in Chromium: the game page reads its settings and saved
// game from the browser's real local storage, writes the saved game back, and never fetches the
// native variant's module.
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, openGame, repoPath } from './harness.mjs';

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
  await page.waitForFunction(() => nook.since(0).some(({ signal }) => signal.kind === 'saved'));
  return page.evaluate(() => ({
    bundle: document.documentElement.dataset.bundle,
    state: nook.state(),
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
  it('reads the settings and keeps the saved game in local storage across reloads', async (t) => {
    const { context, page, messages } = await openGame(browser, server.url);
    t.after(() => context.close());

    // A first start writes a new saved game (its entry scripts ran) and leaves the settings be:
    // nothing has changed them.
    const first = await stored(page);
    assert.equal(first.bundle, 'loaded');
    assert.equal(first.settings, null);
    const save = JSON.parse(first.save);
    assert.deepEqual(save, { version: 1, room: 'nook', flags: [], items: [] });

    // What the user had stored is read back through the core's checks and applied to the room
    // view: a kept field of view changes the focal length, one that is no choice leaves the
    // room's own; an outdated saved game gives a new one.
    const store = (settings, saved) =>
      page.evaluate(
        ([settingsText, saveText]) => {
          localStorage.setItem('nook.settings', settingsText);
          localStorage.setItem('nook.save', saveText);
        },
        [JSON.stringify(settings), JSON.stringify(saved)],
      );
    await store({ fov: 90 }, { ...save, flags: ['lamp-on'] });
    const second = await reload(page);
    assert.notEqual(second.state.focal, first.state.focal);
    assert.deepEqual(JSON.parse(second.save).flags, ['lamp-on']);

    await store({ fov: 75 }, { ...save, version: 2, flags: ['lamp-on'] });
    const third = await reload(page);
    assert.equal(third.state.focal, first.state.focal);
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
