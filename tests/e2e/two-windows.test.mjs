// Two tabs of the game in one browser: neither takes back what the other stored, and each
// shows what the other changed. The page's real local storage and its `storage` event carry it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import {
  built,
  launchBrowser,
  openGame,
  repoPath,
  routeLikeShell,
  waitForRoom,
} from './harness.mjs';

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

const storedRecord = (page, key) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), key);

/** Double-clicks an object of the room and waits until the game has handled the click. */
async function doubleClick(page, target) {
  // The room is picked from what was drawn: let a turn end and reach the screen first.
  await page.waitForFunction((id) => {
    const { yaw, yawTarget } = nook.state();
    return Math.abs(yaw - yawTarget) < 0.01 && nook.pointOf(id);
  }, target);
  await page.evaluate(
    () => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))),
  );
  const point = await page.evaluate((id) => nook.pointOf(id), target);
  assert.ok(point, `${target} is in view`);
  const mark = await page.evaluate(() => nook.seq());
  await page.mouse.dblclick(point.x, point.y);
  await page.evaluate(([target, mark]) => nook.next('click', { target }, mark), [target, mark]);
  await page.evaluate((mark) => nook.next('saved', {}, mark), mark);
}

describe('two tabs of the game', () => {
  it('keep each other’s lamps and items, and each shows what the other changed', async (t) => {
    const { context, page: a, errors } = await openGame(browser, server.url, { until: 'room' });
    t.after(() => context.close());
    const b = await context.newPage();
    await routeLikeShell(b);
    await b.goto(server.url);
    await waitForRoom(b);
    const lights = (page) => page.evaluate(() => nook.state().env.lights);
    assert.deepEqual([(await lights(a)).desk, (await lights(b)).floor], [true, false]);

    // Tab A turns the desk lamp off; tab B, still holding the lamp on, turns the floor lamp on.
    await doubleClick(a, 'lamp');
    await b.waitForFunction(() => nook.state().env.lights.desk === false);
    await b.evaluate(() => nook.look(-90, 0)); // the floor lamp stands to the left
    await doubleClick(b, 'floor-lamp');
    assert.deepEqual((await storedRecord(a, 'nook.settings')).lights.nook, {
      desk: false,
      floor: true,
      ceiling: false,
    });
    await a.waitForFunction(() => nook.state().env.lights.floor === true);

    // Tab A is given the key (as a room script would give it); a double click in tab B, whose
    // saved game had no key, writes its saved game and the key stays.
    await a.evaluate(() => {
      const saved = JSON.parse(localStorage.getItem('nook.save'));
      localStorage.setItem('nook.save', JSON.stringify({ ...saved, items: ['key'] }));
    });
    await b.waitForFunction(() => nook.state().save.items.includes('key'));
    await doubleClick(b, 'floor-lamp');
    assert.deepEqual((await storedRecord(b, 'nook.save')).items, ['key']);
    assert.deepEqual(errors(), []);
  });
});
