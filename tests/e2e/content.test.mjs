// Content start-up and the content update in Chromium, with its real IndexedDB, against a loopback
// server that serves the built site and, under /api/, a tree written by `nook-cli publish`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { contentType, fileUnder } from '../../tools/serve.mjs';
import { SHELL_CSP, built, launchBrowser, repoPath } from './harness.mjs';

let browser;
let work;
let carried; // the carried manifest
let published; // the published manifest
const cleanups = [];

const cli = (...args) =>
  execFileSync(built('build/bin/nook-cli'), args, { stdio: ['ignore', 'ignore', 'inherit'] });

/**
 * A newer bundle to publish, made from the carried one so that the two differ only as the test
 * says: created later with the same version, reworded English, and a few files nothing loads.
 */
async function writePublishedBundle() {
  const bundleDir = repoPath('build/web/bundle');
  const manifest = JSON.parse(await readFile(join(bundleDir, 'manifest.json'), 'utf8'));
  const content = join(work, 'content');
  for (const file of manifest.files) {
    const target = join(content, file.path);
    await mkdir(dirname(target), { recursive: true });
    let bytes = await readFile(join(bundleDir, file.sha256));
    if (file.path === 'locales/en-us.json') {
      const texts = JSON.parse(bytes.toString('utf8'));
      texts.ui.lights = 'Lamps';
      bytes = Buffer.from(JSON.stringify(texts, null, 2));
    }
    await writeFile(target, bytes);
  }
  for (let n = 1; n <= 8; n++) {
    await mkdir(join(content, 'notes'), { recursive: true });
    await writeFile(join(content, 'notes', `n${n}.json`), JSON.stringify({ note: n }));
  }
  await writeFile(
    join(content, 'bundle.json'),
    JSON.stringify({
      version: manifest.version,
      createdAt: '2030-01-02T03:04:05.678Z',
      entry: manifest.entry,
    }),
  );
  cli('bundle', content, join(work, 'bundle'));
  cli('publish', join(work, 'bundle'), join(work, 'site'));
  return {
    carried: manifest,
    published: JSON.parse(await readFile(join(work, 'bundle', 'manifest.json'), 'utf8')),
  };
}

/**
 * The site from build/web and the published tree under /api/. `offline` makes every /api/ request
 * fail as a dropped connection; `corrupt` holds digests whose bytes are served spoiled.
 */
async function startServer() {
  const site = repoPath('build/web');
  const state = { offline: false, corrupt: new Set(), asked: [] };
  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    const api = pathname.startsWith('/api/');
    if (api) state.asked.push(pathname);
    if (api && state.offline) return request.socket.destroy();
    let file = fileUnder(api ? join(work, 'site') : site, pathname);
    if (file && pathname.endsWith('/')) file = join(file, 'index.html');
    const info = file && (await stat(file).catch(() => null));
    if (!info?.isFile()) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': contentType(file), 'cache-control': 'no-cache' });
    const digest = pathname.slice('/api/content/files/'.length);
    if (api && state.corrupt.has(digest)) {
      const bytes = await readFile(file);
      return response.end(Buffer.concat([bytes, Buffer.from(' ')]));
    }
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  cleanups.push(
    () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  );
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    url: `${origin}/game/`,
    origin,
    state,
    downloads: () =>
      state.asked
        .filter((p) => p.startsWith('/api/content/files/'))
        .map((p) => p.slice('/api/content/files/'.length)),
  };
}

/** A browser profile of its own: its IndexedDB lasts across the starts of one test. */
async function newDevice() {
  const context = await browser.newContext();
  cleanups.push(() => context.close());
  await context.route('**/*', async (route) => {
    if (route.request().resourceType() !== 'document') return route.continue();
    const response = await route.fetch();
    await route.fulfill({
      response,
      headers: { ...response.headers(), 'content-security-policy': SHELL_CSP },
    });
  });
  return context;
}

/**
 * One start of the game page: waits until content has started and the update has settled, then
 * closes the page. Gives what the page said and what its content cache holds.
 */
async function startGame(context, server) {
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) =>
    messages.push({ type: m.type(), text: m.text(), url: m.location()?.url }),
  );
  page.on('pageerror', (error) => messages.push({ type: 'pageerror', text: String(error) }));
  server.state.asked.length = 0;
  await page.goto(server.url);
  await page.waitForFunction(() => document.documentElement.dataset.bundle, null, {
    timeout: 60_000,
  });
  await page.waitForFunction(() => document.documentElement.dataset.update, null, {
    timeout: 60_000,
  });
  const said = await page.evaluate(() => ({ ...document.documentElement.dataset }));
  const cache = await readCache(page);
  await page.close();
  const figure = messages.find(({ text }) => /^bundle \S+ loaded: /.test(text))?.text;
  // What content start-up and the update reported; the game page's other errors are the game
  // page test's concern.
  const errors = messages
    .filter(
      ({ type, text }) => (type === 'error' && text.startsWith('content ')) || type === 'pageerror',
    )
    .map(({ text }) => text);
  return { ...said, cache, errors, figure, downloads: server.downloads() };
}

/** The content cache as the page sees it, read with IndexedDB directly. */
function readCache(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('orrin-nook');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction(['files', 'meta']);
          const files = tx.objectStore('files').getAllKeys();
          const meta = tx.objectStore('meta');
          const staged = meta.get('manifest');
          const good = meta.get('good');
          const rejected = meta.get('rejected');
          tx.oncomplete = () => {
            db.close();
            resolve({
              files: files.result.sort(),
              staged: staged.result ?? null,
              good: good.result ?? null,
              rejected: rejected.result ?? [],
            });
          };
        };
      }),
  );
}

/** Changes the content cache from a page of the device, as a broken disk or eviction would. */
async function changeCache(context, server, change) {
  const page = await context.newPage();
  await page.goto(`${server.origin}/bundle/manifest.json`);
  await page.evaluate(
    ({ change }) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('orrin-nook');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction('files', 'readwrite');
          const files = tx.objectStore('files');
          if (change.clear) files.clear();
          for (const [sha256, text] of change.put ?? []) {
            files.put({ sha256, bytes: new TextEncoder().encode(text) });
          }
          tx.oncomplete = () => resolve(db.close());
          tx.onerror = () => reject(tx.error);
        };
      }),
    { change },
  );
  await page.close();
}

/** Printed, never judged: opening the cache and reading files from it, against the carried files. */
async function readingFigures(context, server, manifest) {
  const page = await context.newPage();
  await page.goto(`${server.origin}/bundle/manifest.json`);
  const figures = await page.evaluate(async (manifest) => {
    const t0 = performance.now();
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('orrin-nook');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const opened = performance.now();
    const keys = await new Promise((resolve) => {
      const r = db.transaction('files').objectStore('files').getAllKeys();
      r.onsuccess = () => resolve(r.result);
    });
    let cachedBytes = 0;
    const t1 = performance.now();
    await Promise.all(
      keys.map(
        (key) =>
          new Promise((resolve) => {
            const r = db.transaction('files').objectStore('files').get(key);
            r.onsuccess = () => resolve((cachedBytes += r.result.bytes.byteLength));
          }),
      ),
    );
    const cachedMs = performance.now() - t1;
    db.close();
    const carried = await (await fetch('/bundle/manifest.json')).json();
    let carriedBytes = 0;
    const t2 = performance.now();
    await Promise.all(
      carried.files.map(async (f) => {
        const bytes = await (await fetch(`/bundle/${f.sha256}`)).arrayBuffer();
        carriedBytes += bytes.byteLength;
      }),
    );
    const carriedMs = performance.now() - t2;
    return {
      open: opened - t0,
      cached: [keys.length, cachedBytes, cachedMs],
      carried: [carried.files.length, carriedBytes, carriedMs],
    };
  }, manifest);
  await page.close();
  const f = (n) => n.toFixed(1);
  return (
    `cache opened in ${f(figures.open)} ms; ${figures.cached[0]} cached files (${figures.cached[1]} bytes) ` +
    `read in ${f(figures.cached[2])} ms; ${figures.carried[0]} carried files (${figures.carried[1]} bytes) ` +
    `fetched in ${f(figures.carried[2])} ms`
  );
}

const digestsOnlyIn = (manifest, other) => {
  const theirs = new Set(other.files.map((f) => f.sha256));
  return [...new Set(manifest.files.map((f) => f.sha256))].filter((d) => !theirs.has(d)).sort();
};

before(async () => {
  built('build/web/game/index.html');
  built('build/web/bundle/manifest.json');
  work = await mkdtemp(join(tmpdir(), 'nook-content-'));
  cleanups.push(() => rm(work, { recursive: true, force: true }));
  ({ carried, published } = await writePublishedBundle());
  browser = await launchBrowser();
});

after(async () => {
  for (const cleanup of cleanups.reverse()) await cleanup();
  await browser?.close();
});

describe('content start-up and update', () => {
  it('starts the carried bundle at once without a network, then lists it as the good one', async (t) => {
    const server = await startServer();
    server.state.offline = true;
    const device = await newDevice();

    const first = await startGame(device, server);
    assert.equal(first.bundle, 'loaded');
    assert.equal(first.content, 'bundle');
    assert.equal(first.update, 'none');
    // The update failed before the wait was over; start-up did not sit out its 10 s.
    assert.match(first.figure, /which had ended\)$/);
    assert.deepEqual(first.errors, [`content update failed: Failed to fetch`]);
    assert.equal(first.cache.good.createdAt, carried.createdAt);

    const second = await startGame(device, server);
    assert.equal(second.content, 'cache');
    assert.equal(second.cache.good.createdAt, carried.createdAt);
    t.diagnostic(`carried, first start: ${first.figure}`);
    t.diagnostic(`carried as the good bundle: ${second.figure}`);
  });

  it('downloads a newer bundle, stages it, and starts it from the cache', async (t) => {
    const server = await startServer();
    const device = await newDevice();

    const first = await startGame(device, server);
    assert.deepEqual(first.errors, []);
    assert.equal(first.update, published.version);
    assert.deepEqual(first.downloads.sort(), digestsOnlyIn(published, carried));
    assert.deepEqual(first.cache.files, digestsOnlyIn(published, carried));
    assert.equal(first.cache.staged.createdAt, published.createdAt);
    // The update ended within the wait, so this very start already used it.
    assert.equal(first.content, 'cache');

    server.state.offline = true;
    const next = await startGame(device, server);
    assert.equal(next.content, 'cache');
    assert.equal(next.cache.good.createdAt, published.createdAt);
    assert.deepEqual(next.downloads, []);
    t.diagnostic(`from the cache: ${next.figure}`);
    t.diagnostic(`reading bytes: ${await readingFigures(device, server, published)}`);
  });

  it('ends the update at a corrupted file, and the next start downloads only what is missing', async () => {
    const server = await startServer();
    const device = await newDevice();
    const spoiled = published.files.find((f) => f.path === 'notes/n3.json');
    server.state.corrupt.add(spoiled.sha256);

    const first = await startGame(device, server);
    assert.equal(first.content, 'bundle');
    assert.equal(first.update, 'none');
    assert.deepEqual(first.errors, ['content update failed: notes/n3.json: checksum mismatch']);
    assert.equal(first.cache.staged, null);
    assert.ok(!first.cache.files.includes(spoiled.sha256));
    const kept = first.cache.files;
    assert.ok(kept.length > 0, 'the files verified before the failure stay');

    server.state.corrupt.clear();
    const second = await startGame(device, server);
    assert.deepEqual(second.errors, []);
    assert.deepEqual(
      second.downloads.sort(),
      digestsOnlyIn(published, carried).filter((d) => !kept.includes(d)),
    );
    assert.equal(second.update, published.version);
    assert.equal(second.content, 'cache');
  });

  it('rejects a staged bundle that fails to start and never downloads it again', async () => {
    const server = await startServer();
    const device = await newDevice();
    const first = await startGame(device, server);
    assert.equal(first.cache.staged.createdAt, published.createdAt);

    // The staged bundle's own English texts go bad on the device: it can no longer start.
    const texts = published.files.find((f) => f.path === 'locales/en-us.json');
    await changeCache(device, server, { put: [[texts.sha256, '{"ui":']] });
    const second = await startGame(device, server);
    assert.equal(second.content, 'bundle');
    // Checked once more on a fresh core before it counts.
    assert.equal(second.errors.length, 2, second.errors.join('\n'));
    for (const error of second.errors) {
      assert.match(
        error,
        new RegExp(
          `^content start-up with the cached bundle ${published.version} failed: locales/en-us.json: `,
        ),
      );
    }
    assert.equal(second.cache.staged, null);
    assert.deepEqual(second.cache.rejected, [
      { version: published.version, createdAt: published.createdAt },
    ]);
    assert.equal(second.cache.good.createdAt, carried.createdAt);

    // Even with none of its files left, the server's bundle is not fetched again.
    await changeCache(device, server, { clear: true });
    const third = await startGame(device, server);
    assert.equal(third.content, 'cache'); // the carried bundle, now the good one
    assert.ok(server.state.asked.includes('/api/content/latest'));
    assert.deepEqual(third.downloads, []);
    assert.deepEqual(third.errors, []);
  });
});
