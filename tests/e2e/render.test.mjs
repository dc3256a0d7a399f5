// The renderer in Chromium (WebGL2 on SwiftShader) against the native renderer (EGL on Mesa):
// the same fixture frame drawn by both, compared pixel by pixel. The fixture is the small room in
// tests/fixtures/bundle, bundled here with the hand-written content, not the shipped room.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { inflateSync } from 'node:zlib';
import { start } from '../../tools/serve.mjs';
import { built, copyRenderPage, launchBrowser, openRenderPage, repoPath } from './harness.mjs';

const AT = '2024-06-21T20:00:00Z';
const ROOM = 'nook';

/** RGBA rows of an 8-bit RGBA, non-interlaced PNG (what the native renderer writes). */
function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth 8');
      assert.equal(body[9], 6, 'RGBA');
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 4;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const a = x >= 4 ? out[y * stride + x - 4] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? out[(y - 1) * stride + x - 4] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      out[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return { width, height, rgba: out };
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/** A fresh folder holding the render page and the core built for the page. */
async function renderSite() {
  const dir = await mkdtemp(join(tmpdir(), 'nook-render-'));
  cleanups.push(() => rm(dir, { recursive: true, force: true }));
  const site = join(dir, 'site');
  await copyRenderPage(site);
  return { dir, site };
}

/** The native renderer's picture of the room at AT, decoded. */
async function nativePicture(bundleDir, png, extra = []) {
  execFileSync(
    built('build/bin/nook-cli'),
    ['render', '--bundle', bundleDir, '--room', ROOM, '--at', AT, '--out', png, ...extra],
    {
      env: { ...process.env, TZ: 'UTC' },
      stdio: ['ignore', 'ignore', 'inherit'],
    },
  );
  return decodePng(await readFile(png));
}

const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

let browser;
const cleanups = [];

before(async () => {
  built('build/bin/nook-cli');
  built('build/wasm/core/web/nook-core.mjs');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const cleanup of cleanups.reverse()) await cleanup();
});

describe('renderer in the browser', () => {
  it('draws the fixture frame as the native renderer does', async (t) => {
    const { dir, site } = await renderSite();
    const content = join(dir, 'content');
    await cp(repoPath('content'), content, {
      recursive: true,
      filter: (source) => !source.startsWith(repoPath('content/sources')),
    });
    await cp(repoPath('tests/fixtures/bundle'), content, { recursive: true });
    const bundleDir = join(dir, 'bundle');
    execFileSync(built('build/bin/nook-cli'), ['bundle', content, bundleDir], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const native = await nativePicture(bundleDir, join(dir, 'native.png'));
    const bench = execFileSync(
      built('build/bin/nook-cli'),
      ['bench', 'frame', '--bundle', bundleDir, '--room', ROOM, '--at', AT],
      {
        env: { ...process.env, TZ: 'UTC' },
        encoding: 'utf8',
      },
    );
    t.diagnostic(`native: ${bench.trim()}`);

    const server = await start({ root: site, port: 0, bundle: bundleDir });
    cleanups.push(() => server.close());
    const context = await browser.newContext({ timezoneId: 'UTC' });
    cleanups.push(() => context.close());
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    // The page's real time decides the season and the live weather: the same instant as native.
    await page.clock.setFixedTime(new Date(AT));
    await openRenderPage(page, server.origin);
    const env = JSON.parse(
      execFileSync(
        built('build/bin/nook-cli'),
        ['check', 'room', join(content, 'rooms/nook.json')],
        { encoding: 'utf8' },
      ),
    ).lights;
    const lights = Object.fromEntries(Object.entries(env).map(([id, light]) => [id, light.on]));
    const drawn = await page.evaluate((args) => window.drawFixture(args), {
      room: ROOM,
      at: Date.parse(AT),
      env: { time: 'night', lights },
      frames: 2,
    });
    // Timing needs the page's own clock: a second page draws frames at the real time.
    const timing = await browser.newContext({ timezoneId: 'UTC' });
    cleanups.push(() => timing.close());
    const timed = await timing.newPage();
    await openRenderPage(timed, server.origin);
    const { times } = await timed.evaluate((args) => window.drawFixture(args), {
      room: ROOM,
      at: Date.parse(AT),
      env: { time: 'night', lights },
      frames: 240,
    });

    assert.deepEqual(errors, []);
    assert.deepEqual(drawn.errors, []);
    assert.equal(drawn.missing, `room attic is missing`);
    assert.equal(drawn.afterDispose, 'the room view is disposed');
    assert.equal(drawn.afterDelete, null, 'a frame after delete is ignored');
    assert.deepEqual(drawn.sizing, {
      canvasWidth: 160,
      canvasHeight: 144,
      width: 160,
      height: 144,
    });
    assert.ok(
      drawn.signals.some(({ kind }) => kind === 'rendered'),
      'rendered is logged after the first frame',
    );
    assert.equal(drawn.signals.filter(({ kind }) => kind === 'rendered').length, 1);
    assert.ok(drawn.located, 'the picture is visible');
    assert.ok(
      drawn.afterRestore.every((value, i) => value === drawn.beforeLoss[i]),
      'a restored context draws the same frame',
    );
    assert.equal([drawn.width, drawn.height].join('x'), [native.width, native.height].join('x'));

    const differing = [];
    for (let i = 0; i < native.rgba.length; i += 4) {
      const same = [0, 1, 2, 3].every((k) => native.rgba[i + k] === drawn.pixels[i + k]);
      if (!same) differing.push(i / 4);
    }
    const total = native.width * native.height;
    const share = (total - differing.length) / total;
    const where = differing
      .slice(0, 40)
      .map((p) => `${p % native.width},${Math.floor(p / native.width)}`)
      .join(' ');
    t.diagnostic(
      `equal pixels: ${(share * 100).toFixed(2)}% (${total - differing.length} of ${total}); differing at ${where || 'none'}`,
    );
    t.diagnostic(
      `chromium: ${drawn.figures.triangles} triangles and ${drawn.figures.draws} draws per frame; ` +
        `frame (step and drawing, CPU) median ${median(times.slice(60)).toFixed(3)} ms over ${times.length - 60} frames after 60`,
    );
    assert.ok(share >= 0.99, `only ${(share * 100).toFixed(2)}% of pixels are equal`);
  });

  // The shipped room through the same page: its many merged batches, textures and the world
  // outside. SwiftShader and llvmpipe round a little differently along edges and in the sky.
  it('draws the shipped room as the native renderer does', async (t) => {
    const { dir, site } = await renderSite();
    const bundleDir = built('build/web/bundle');
    const native = await nativePicture(bundleDir, join(dir, 'native.png'));

    const server = await start({ root: site, port: 0, bundle: bundleDir });
    cleanups.push(() => server.close());
    const context = await browser.newContext({ timezoneId: 'UTC' });
    cleanups.push(() => context.close());
    const page = await context.newPage();
    await page.clock.setFixedTime(new Date(AT));
    await openRenderPage(page, server.origin);
    const drawn = await page.evaluate((args) => window.drawFixture(args), {
      room: ROOM,
      at: Date.parse(AT),
      env: { time: 'night' },
      frames: 0,
    });
    assert.deepEqual(drawn.errors, []);
    assert.equal([drawn.width, drawn.height].join('x'), [native.width, native.height].join('x'));
    let equal = 0;
    for (let i = 0; i < native.rgba.length; i += 4)
      if ([0, 1, 2, 3].every((k) => native.rgba[i + k] === drawn.pixels[i + k])) equal += 1;
    const share = equal / (native.width * native.height);
    t.diagnostic(`shipped room: equal pixels ${(share * 100).toFixed(2)}%`);
    assert.ok(share >= 0.97, `only ${(share * 100).toFixed(2)}% of pixels are equal`);
  });

  // The cat seated on the rug, two seconds into a seeded life: its body, eyes and blob as the
  // native renderer draws them.
  it('draws the cat as the native renderer does', async (t) => {
    const { dir, site } = await renderSite();
    const bundleDir = built('build/web/bundle');
    const cat = { place: 'rug', activity: 'sitStare', seconds: 2 };
    const native = await nativePicture(bundleDir, join(dir, 'native-cat.png'), [
      '--cat',
      `${cat.place}:${cat.activity}`,
      '--cat-seconds',
      String(cat.seconds),
    ]);

    const server = await start({ root: site, port: 0, bundle: bundleDir });
    cleanups.push(() => server.close());
    const context = await browser.newContext({ timezoneId: 'UTC' });
    cleanups.push(() => context.close());
    const page = await context.newPage();
    await page.clock.setFixedTime(new Date(AT));
    await openRenderPage(page, server.origin);
    const drawn = await page.evaluate((args) => window.drawFixture(args), {
      room: ROOM,
      at: Date.parse(AT),
      env: { time: 'night' },
      frames: 0,
      cat,
    });
    assert.deepEqual(drawn.errors, []);
    assert.equal(drawn.cat.activity, 'sitStare');
    let equal = 0;
    for (let i = 0; i < native.rgba.length; i += 4)
      if ([0, 1, 2, 3].every((k) => native.rgba[i + k] === drawn.pixels[i + k])) equal += 1;
    const share = equal / (native.width * native.height);
    t.diagnostic(`the cat on the rug: equal pixels ${(share * 100).toFixed(2)}%`);
    assert.ok(share >= 0.97, `only ${(share * 100).toFixed(2)}% of pixels are equal`);
  });
});
