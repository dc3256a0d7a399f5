// Moving around the room in Chromium with the browser's own pointer, touch, wheel and key
// events, watched through the automation interface: a drag turns the view, a tap on the floor
// walks there, a picture's look-closer view opens and a key leaves it, the wheel zooms, the
// window glass opens the view through the window, a double click on the armchair walks there
// and sits, and at the desk a double click on the papers starts writing, which a press stops.
// Only the primary button moves the viewer, a press after a tap holds that tap's walk back, and
// a drag that starts beside the tip card reaches the room.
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
    contextOptions: { viewport: { width: 800, height: 600 }, hasTouch: true },
    until: 'room',
  }));
});

after(async () => {
  await context?.close();
  await browser?.close();
  await server?.close();
});

const state = () => page.evaluate(() => nook.state());
const seq = () => page.evaluate(() => nook.seq());
/**
 * The next signal of `kind` (with `fields`) after the sequence number `after`. A loaded machine
 * may draw only a few frames a second, and the room's time moves at most 0.05 s a frame, so a
 * walk can take many seconds.
 */
const next = (kind, fields, after, timeout = 60_000) =>
  page.evaluate(
    ({ kind, fields, after, timeout }) =>
      Promise.race([
        nook.next(kind, fields, after),
        new Promise((_, reject) =>
          setTimeout(() => reject(new Error(`no ${kind} ${JSON.stringify(fields)}`)), timeout),
        ),
      ]),
    { kind, fields, after, timeout },
  );
const pointOf = async (id) => {
  const p = await page.evaluate((id) => nook.pointOf(id), id);
  assert.ok(p, `${id} is not on screen`);
  return p;
};
/** Puts the viewer at `eye` looking at `yaw` degrees, and lets the view settle. */
const stand = async (eye = [0, 10], yaw = 0, pitch = 0) => {
  await page.evaluate(
    ({ eye, yaw, pitch }) => {
      nook.setEye(eye);
      nook.look(yaw, pitch);
    },
    { eye, yaw, pitch },
  );
  await page.waitForFunction(
    ({ yaw, pitch }) =>
      Math.abs(nook.state().yaw - yaw) < 0.01 && Math.abs(nook.state().pitch - pitch) < 0.01,
    { yaw, pitch },
  );
};
const home = () => stand();
/** Where the middle of the window's look-closer area lies on the page, seen from home. */
const inWindowArea = () =>
  page.evaluate(() => {
    const { screen, focal, eye } = nook.state();
    const [W, H] = screen;
    const [x, y, z] = [-15.75 - eye[0], -7, 104 - eye[1]];
    // The room's principal point at this image shape (yaw 0 and pitch 0 look along +z).
    const cx = 80 + (W - 160) / 2;
    const cy = 56 + Math.max(0, H - 144) * 0.35 + Math.min(0, H - 144) / 2;
    const rect = document.querySelector('canvas').getBoundingClientRect();
    return {
      x: rect.left + ((cx + (focal * x) / z) / W) * rect.width,
      y: rect.top + ((cy + (focal * y) / z) / H) * rect.height,
    };
  });

describe('moving around the room', () => {
  it('a drag that starts beside the tip card, over the room, turns the view', async () => {
    await home();
    const card = await page.locator('.tip-card').boundingBox({ timeout: 30_000 });
    const canvas = await page.locator('canvas.screen').boundingBox();
    // Left of the card, at its height: the band the card's holder spans across the room.
    const x = Math.max(canvas.x + 10, card.x - 40);
    assert.ok(x < card.x - 10, `room left of the card (${JSON.stringify(card)})`);
    const y = card.y + card.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 40, y, { steps: 4 });
    await page.mouse.up();
    const { yawTarget } = await state();
    assert.ok(yawTarget < -1, `the drag turned the view (yaw target ${yawTarget})`);
  });

  it('right and middle buttons neither walk nor turn, and the room has no context menu', async () => {
    await home();
    const before = await seq();
    await page.evaluate(() => {
      window.menuPrevented = null;
      window.addEventListener('contextmenu', (e) => (window.menuPrevented = e.defaultPrevented));
    });
    const { eye } = await state();
    await page.mouse.click(400, 480, { button: 'right' });
    await page.mouse.click(400, 480, { button: 'middle' });
    await page.mouse.move(400, 300);
    await page.mouse.down({ button: 'right' });
    await page.mouse.move(460, 300, { steps: 4 });
    await page.mouse.up({ button: 'right' });
    await page.waitForTimeout(1000);
    const after = await state();
    assert.deepEqual(after.eye, eye, 'no walk');
    assert.equal(after.yawTarget, 0, 'no turn');
    const moves = (await page.evaluate((n) => nook.since(n), before))
      .map(({ signal }) => signal.kind)
      .filter((kind) => ['arrived', 'blocked', 'click'].includes(kind));
    assert.deepEqual(moves, []);
    assert.equal(await page.evaluate(() => window.menuPrevented), true);
  });

  it('a press soon after a tap holds its walk back, and a drag from it never walks', async () => {
    await home();
    const { eye } = await state();
    await page.mouse.click(400, 480);
    await page.waitForTimeout(150);
    await page.mouse.down();
    // Well past the tap's 320 ms: its walk would have started under the held button.
    await page.waitForTimeout(700);
    assert.deepEqual((await state()).eye, eye, 'no walk while the button is held');
    await page.mouse.move(440, 480, { steps: 4 });
    await page.mouse.up();
    await page.waitForTimeout(1000);
    assert.deepEqual((await state()).eye, eye, 'no walk after the drag');
  });

  it('a mouse drag turns the view one way and a touch drag the other', async () => {
    await home();
    await page.mouse.move(400, 300);
    await page.mouse.down();
    await page.mouse.move(440, 300, { steps: 4 });
    await page.mouse.up();
    const mouse = (await state()).yawTarget;
    assert.ok(mouse < -1, `a drag to the right turns right (yaw target ${mouse})`);

    await home();
    const cdp = await context.newCDPSession(page);
    const touch = (type, x) =>
      cdp.send('Input.dispatchTouchEvent', {
        type,
        touchPoints: type === 'touchEnd' ? [] : [{ x, y: 300, id: 1 }],
      });
    await touch('touchStart', 400);
    for (const x of [410, 420, 430, 440]) await touch('touchMove', x);
    await touch('touchEnd');
    const finger = (await state()).yawTarget;
    assert.ok(
      Math.abs(finger / mouse + 1.4) < 0.05,
      `touch turns 1.4 times the other way (${finger})`,
    );
  });

  it('a tap on the floor walks there', async () => {
    await home();
    const before = await seq();
    const eye = (await state()).eye;
    await page.mouse.click(400, 480); // the boards beyond the rug, above the tool bar
    await next('arrived', {}, before);
    const after = (await state()).eye;
    assert.ok(after[1] > eye[1] + 5, `walked forward from ${eye} to ${after}`);
  });

  it('automation refuses numbers that are not finite and an eye outside the walls', async () => {
    await home();
    const answers = await page.evaluate(() =>
      [
        () => nook.setEye([NaN, 0]),
        () => nook.setEye(['a', 'b']),
        () => nook.look(NaN, 0),
        () => nook.look(Infinity, Infinity),
        () => nook.walkTo([NaN, NaN]),
        () => nook.setEye([200, 10]),
      ].map((call) => {
        try {
          call();
          return 'accepted';
        } catch (error) {
          return error.message;
        }
      }),
    );
    assert.deepEqual(answers, [
      'setEye needs two finite numbers',
      'setEye needs two finite numbers',
      'look needs a finite yaw and pitch',
      'look needs a finite yaw and pitch',
      'walkTo needs two finite numbers',
      'setEye at (200, 10) is outside the walls',
    ]);
    const { eye, yaw, pitch } = await state();
    assert.deepEqual(eye, [0, 10]);
    assert.ok(Number.isFinite(yaw) && Number.isFinite(pitch), `${yaw}, ${pitch}`);
  });

  it('a double click on a picture looks closer, a key comes back, and the wheel zooms', async () => {
    await stand([0, 10], 90);
    const picture = await pointOf('picture-meadow');
    const before = await seq();
    await page.mouse.dblclick(picture.x, picture.y);
    await next('click', { target: 'picture-meadow' }, before);
    await next('focus', { target: 'picture-meadow' }, before);
    const held = await seq();
    await page.keyboard.press('Escape');
    await next('focus', { target: null }, held);

    const focal = (await state()).focal;
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, -400);
    await page.waitForFunction((f) => nook.state().focal > f * 1.5, focal);
    await page.mouse.wheel(0, 4000); // never wider than the setting
    await page.waitForFunction((f) => Math.abs(nook.state().focal - f) < 1e-6, focal);
  });

  it('a double click on the window glass looks out through the window', async () => {
    await home();
    const glass = await inWindowArea();
    const before = await seq();
    await page.mouse.dblclick(glass.x, glass.y);
    await next('click', { target: 'window-view' }, before);
    await next('focus', { target: 'window-view' }, before);
    const held = await seq();
    await page.mouse.click(glass.x, glass.y); // a press leaves the view and does nothing else
    await next('focus', { target: null }, held);
  });

  it('a double click on the desk lamp switches its light through the game view', async () => {
    await home();
    const lamp = await pointOf('lamp');
    const on = (await page.evaluate(() => nook.state().env.lights.desk)) === true;
    const before = await seq();
    await page.mouse.dblclick(lamp.x, lamp.y);
    await next('click', { target: 'lamp' }, before);
    await page.waitForFunction((on) => nook.state().env.lights.desk === !on, on);
    // The setting is written too.
    await page.waitForFunction(
      (on) => JSON.parse(localStorage.getItem('nook.settings') ?? '{}').lights?.nook?.desk === !on,
      on,
    );
  });

  it('a double click on the armchair walks there and sits', async () => {
    await stand([0, 10], -70);
    const armchair = await pointOf('armchair');
    const before = await seq();
    await page.mouse.dblclick(armchair.x, armchair.y);
    await next('click', { target: 'armchair' }, before);
    const arrived = await next('arrived', {}, before);
    assert.ok(arrived);
    await next('seated', { seat: 'armchair' }, before);
  });

  it('at the desk a double click on the papers writes, and a press stops it', async () => {
    const before = await seq();
    await page.evaluate(() => nook.walkTo([-17, 64])); // stands up from the armchair first
    await next('stood', {}, before);
    await next('arrived', {}, before);
    await home(); // the chair from the middle of the room
    const chair = await pointOf('chair');
    const sitting = await seq();
    await page.mouse.dblclick(chair.x, chair.y);
    await next('seated', { seat: 'chair' }, sitting);
    const papers = await pointOf('papers');
    const writing = await seq();
    await page.mouse.dblclick(papers.x, papers.y);
    await next('writing', { on: true }, writing);
    await page.mouse.click(papers.x, papers.y);
    await next('writing', { on: false }, writing);
    assert.deepEqual(errors(), []);
  });
});
