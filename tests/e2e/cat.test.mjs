// The cat in Chromium through the automation interface: asked for the desk, it walks to the
// desk's link, jumps up and lands there; the picture shows it over the desk and the state agrees.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, openGame, repoPath } from './harness.mjs';

let browser;
let server;
let context;
let page;
let errors;

before(async () => {
  built('build/web/game/index.html');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
  ({ context, page, errors } = await openGame(browser, server.url, {
    contextOptions: { viewport: { width: 800, height: 600 } },
    until: 'room',
  }));
});

after(async () => {
  await context?.close();
  await browser?.close();
  await server?.close();
});

/** The internal image's pixels that differ between two PNG data URLs, as [x, y] pairs. */
const changedPixels = (a, b) =>
  page.evaluate(
    async ([a, b]) => {
      const read = async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        return g.getImageData(0, 0, image.width, image.height);
      };
      const [x, y] = [await read(a), await read(b)];
      const out = [];
      for (let i = 0; i < x.data.length; i += 4)
        if (x.data[i] !== y.data[i] || x.data[i + 1] !== y.data[i + 1] || x.data[i + 2] !== y.data[i + 2])
          out.push([(i / 4) % x.width, Math.floor(i / 4 / x.width)]);
      return out;
    },
    [a, b],
  );

describe('the cat', () => {
  it('goes up onto the desk when asked, and the picture and the state agree', async () => {
    await page.evaluate(() => {
      nook.freezeCat(true); // only the automation's ticks move it
      nook.resetCat(16);
      nook.request('desk');
    });
    const landed = await page.evaluate(() => nook.advanceUntil('landed', { surface: 'desk' }, 120));
    assert.equal(landed.kind, 'landed');
    const { cat, screen } = await page.evaluate(() => nook.state());
    assert.equal(cat.routine, 'desk');
    assert.equal(cat.surface, 'desk');
    assert.equal(cat.pos[1], 22);
    assert.ok(Math.hypot(cat.pos[0] + 6, cat.pos[2] - 86) < 0.5, `landed at ${cat.pos}`);

    // The cat is what changes when it is hidden, and it is drawn where the desk is.
    const shown = await page.evaluate(() => nook.pixels());
    await page.evaluate(() => nook.showCat(false));
    const hidden = await page.evaluate(() => nook.pixels());
    await page.evaluate(() => nook.showCat(true));
    const changed = await changedPixels(shown, hidden);
    assert.ok(changed.length > 30, `${changed.length} pixels of cat`);
    const desk = await page.evaluate(() => {
      const p = nook.pointOf('desk');
      const r = document.querySelector('canvas.screen').getBoundingClientRect();
      const [w, h] = nook.state().screen;
      return p && [((p.x - r.left) / r.width) * w, ((p.y - r.top) / r.height) * h];
    });
    assert.ok(desk, 'the desk is in view');
    const [cx, cy] = changed.reduce(([x, y], [px, py]) => [x + px / changed.length, y + py / changed.length], [0, 0]);
    assert.ok(Math.hypot(cx - desk[0], cy - desk[1]) < screen[0] / 3, `cat at ${cx}, ${cy}; desk at ${desk}`);
    assert.deepEqual(errors(), []);
  });

  it('tells in the info card what the cat is doing, and offers its routines in the Advanced sheet', async () => {
    // The previous case left the cat on the desk; the info refreshes every second.
    const bar = page.locator('nav.bar');
    await bar.getByRole('button', { name: 'Now', exact: true }).click();
    const line = page.getByRole('dialog', { name: 'Now' }).locator('.info-card .cat');
    await page.waitForFunction(
      () => /on the desk/.test(document.querySelector('[role=dialog] .info-card .cat')?.textContent ?? ''),
      null,
      // A loaded machine may draw only a few frames a second.
      { timeout: 60_000 },
    );
    assert.match(await line.textContent(), /on the desk/);
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Now' }).waitFor({ state: 'detached' });
    await bar.getByRole('button', { name: 'Advanced', exact: true }).click();
    // allTextContents does not wait: the buttons are read once the sheet is there.
    const advanced = page.getByRole('dialog', { name: 'Advanced' });
    await advanced.waitFor();
    const names = await advanced.getByRole('button').allTextContents();
    assert.ok(names.some((n) => n.trim() === 'Desk'), `buttons: ${names.join(', ')}`);
    await page.keyboard.press('Escape');
    assert.deepEqual(errors(), []);
  });

  it('answers wrong arguments of its commands with short messages', async () => {
    const failures = await page.evaluate(() => {
      const calls = [
        () => nook.placeCat('front'),
        () => nook.placeCat(1, 2),
        () => nook.request(42),
        () => nook.request(),
        () => nook.advanceUntil(7, {}, 1),
        () => nook.advanceUntil('step', {}, 'soon'),
        () => nook.advanceUntil('nothing', {}, 1e-7),
      ];
      return calls.map((call) => {
        try {
          call();
          return 'no error';
        } catch (error) {
          return `${error.name}: ${error.message}`;
        }
      });
    });
    assert.deepEqual(failures, [
      'Error: placeCat needs a place and an activity as text',
      'Error: placeCat needs a place and an activity as text',
      'Error: request needs a routine id as text',
      'Error: request needs a routine id as text',
      'Error: advanceUntil needs a signal kind as text',
      'Error: advanceUntil needs a number of seconds of 0 or more',
      'Error: no nothing {} within 1e-7s of cat time',
    ]);
    // Without fields any signal of the kind matches.
    const step = await page.evaluate(() => nook.advanceUntil('step', undefined, 30));
    assert.equal(step.kind, 'step');
  });

  it('prints what a cat tick costs in the page', async () => {
    // Ten minutes of cat time in ticks of 1/60 s, with one draw at the end; a figure, not a check.
    const ms = await page.evaluate(() => {
      nook.resetCat(7);
      const t0 = performance.now();
      nook.advance(600);
      return performance.now() - t0;
    });
    console.log(`cat tick in the page: ${((ms * 1000) / 36000).toFixed(2)} us over 36000 ticks`);
    assert.ok((await page.evaluate(() => nook.state().cat)) !== null);
  });
});
