import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LocalisableText, ScriptRun } from '../core/nook-core';
import { SETTINGS_KEY } from './settings-store';
import { SAVED_GAME_KEY } from './saved-game-store';
import { type BootState, bootSignal } from './boot-state';
import { Game, type GameDeps } from './game.svelte';
import {
  memoryStorage,
  SETTINGS,
  signalTrail,
  standInBundle,
  standInContent,
  standInDeps,
  standInFacts,
  standInPlatform,
  standInViews,
  StandInVisibility,
} from './game-stand-ins';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

function gameWith(overrides: Partial<GameDeps> = {}) {
  const deps = standInDeps(overrides);
  const game = new Game(deps);
  game.canvas = document.createElement('canvas');
  return { game, deps };
}

function overlayElement(): HTMLElement {
  const overlay = document.createElement('div');
  overlay.dataset.boot = '';
  document.body.append(overlay);
  return overlay;
}

const failingContent = () => ({
  start: vi.fn(async () => {
    throw new Error('no content on this device starts');
  }),
  lastUpdate: async () => null,
});

describe('boot signals', () => {
  const bundle = standInBundle('2.1.0');
  const checking: BootState = { phase: 'checking' };
  const failed: BootState = { phase: 'failed' };
  const ready: BootState = { phase: 'ready', loaded: bundle, source: 'cache' };

  it.each([
    ['checking again', checking, checking, { phase: 'checking', source: null, version: null }],
    ['ready', checking, ready, { phase: 'ready', source: 'cache', version: '2.1.0' }],
    [
      'ready with the next candidate',
      ready,
      ready,
      { phase: 'ready', source: 'cache', version: '2.1.0' },
    ],
    ['failed', checking, failed, { phase: 'failed', source: null, version: null }],
    ['failed again', failed, failed, null],
    [
      'checking after a failure',
      failed,
      checking,
      { phase: 'checking', source: null, version: null },
    ],
  ])('%s', (_name, previous, next, expected) => {
    expect(bootSignal(previous, next)).toEqual(expected && { kind: 'boot', ...expected });
  });
});

describe('start-up', () => {
  it('boots to ready, runs the entry scripts, then hides the overlay after the first frame', async () => {
    const overlay = overlayElement();
    const storage = memoryStorage();
    const views = standInViews();
    const content = standInContent([{ bundle: standInBundle('1.2.0'), source: 'bundle' }], '1.3.0');
    const { game, deps } = gameWith({
      overlay,
      loadPlatform: async () => standInPlatform(storage),
      loadContent: async () => content,
      createRoomView: views.create,
    });
    const stop = game.mount();
    await vi.advanceTimersByTimeAsync(100);

    expect(game.boot.phase).toBe('ready');
    expect(game.version).toBe('1.2.0');
    expect(signalTrail(deps.log)).toEqual([
      'boot checking',
      'boot ready',
      'saved',
      'rendered',
      'update',
    ]);
    expect(deps.log.since(0).at(-1)!.signal).toEqual({ kind: 'update', version: '1.3.0' });
    expect(JSON.parse(storage.map.get(SAVED_GAME_KEY)!).room).toBe('nook');

    // The room view got the stored lamps and every setting, and reports the home position.
    const [view] = views.views;
    expect(view!.options.env).toEqual({ time: 'night', lights: { desk: true, floor: false } });
    expect(view!.options.presentChangesOnly).toBe(false); // a browser's platform
    expect(view!.calls.map(([name]) => name)).toEqual([
      'setClock',
      'setSeason',
      'setWeather',
      'setOptics',
      'watchHome',
    ]);
    expect(view!.calls[1]).toEqual(['setSeason', 'summer']);
    expect(game.lightIds).toEqual(['desk', 'floor']);

    // Two frames after `rendered` the overlay fades; 500 ms later it is gone.
    expect(overlay.classList.contains('boot-done')).toBe(true);
    expect(overlay.isConnected).toBe(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(overlay.isConnected).toBe(false);
    expect(deps.report).not.toHaveBeenCalled();
    stop();
    expect(view!.calls.at(-1)).toEqual(['dispose']);
  });

  it('retries once after 1500 ms, then fails; "Try again" starts over from attempt 0', async () => {
    const overlay = overlayElement();
    const content = failingContent();
    const { game, deps } = gameWith({ overlay, loadContent: async () => content });
    game.mount();

    await vi.advanceTimersByTimeAsync(1499);
    expect(content.start).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(content.start).toHaveBeenCalledTimes(2);
    expect(game.boot.phase).toBe('failed');
    expect(game.overlayPresent).toBe(true);
    expect(overlay.classList.contains('boot-failed')).toBe(true);
    expect(signalTrail(deps.log)).toEqual(['boot checking', 'boot checking', 'boot failed']);
    expect(deps.report).toHaveBeenCalledTimes(2);
    expect(deps.report.mock.calls[0]![1]).toEqual(new Error('no content on this device starts'));

    game.retry();
    expect(overlay.classList.contains('boot-failed')).toBe(false);
    await vi.advanceTimersByTimeAsync(1500);
    expect(content.start).toHaveBeenCalledTimes(4);
    expect(signalTrail(deps.log).slice(3)).toEqual([
      'boot checking',
      'boot checking',
      'boot failed',
    ]);
  });

  it('gets the platform once and keeps it across attempts; a failed platform fails the attempt', async () => {
    const loadPlatform = vi
      .fn<GameDeps['loadPlatform']>()
      .mockRejectedValueOnce(new Error('the native module did not load'))
      .mockResolvedValue(standInPlatform());
    const { game } = gameWith({ loadPlatform });
    game.mount();
    await vi.advanceTimersByTimeAsync(1600);
    expect(game.boot.phase).toBe('ready');
    game.retry(); // not failed: nothing happens
    await vi.advanceTimersByTimeAsync(100);
    expect(loadPlatform).toHaveBeenCalledTimes(2);
  });

  it('abandons a bundle whose room is not drawn in time for the next candidate', async () => {
    const first = standInBundle('2.0.0');
    const views = standInViews(false);
    const content = standInContent([
      { bundle: first, source: 'cache' },
      { bundle: standInBundle('1.0.0'), source: 'bundle' },
    ]);
    const { game, deps } = gameWith({
      loadContent: async () => content,
      createRoomView: views.create,
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(14_999);
    expect(views.views).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(views.views[0]!.calls.at(-1)).toEqual(['dispose']);
    expect(first.release).toHaveBeenCalled();
    views.views[1]!.render();
    await vi.advanceTimersByTimeAsync(0);

    const boots = deps.log
      .since(0)
      .map(({ signal }) => signal)
      .filter((signal) => signal.kind === 'boot');
    expect(boots.map(({ phase, version }) => `${String(phase)} ${String(version)}`)).toEqual([
      'checking null',
      'ready 2.0.0',
      'ready 1.0.0',
    ]);
    expect(game.version).toBe('1.0.0');
  });

  it('does not count hidden time against the first frame', async () => {
    const visibility = new StandInVisibility(false);
    const content = standInContent([{ bundle: standInBundle(), source: 'bundle' }]);
    const { game } = gameWith({
      visibility,
      loadContent: async () => content,
      createRoomView: standInViews(false).create,
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(game.boot.phase).toBe('ready');
    visibility.set(true);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(content.failures).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(content.failures).toEqual([new Error('the room was not drawn in time')]);
  });
});

describe("the room view's environment", () => {
  it.each([
    ['no entry for the room', {}, undefined],
    ['a room without switches', { nook: {} }, undefined],
    ['a room with switches', { nook: { blind: false } }, { blind: false }],
  ])('%s', async (_name, switches, expected) => {
    const storage = memoryStorage();
    storage.map.set(SETTINGS_KEY, JSON.stringify({ ...SETTINGS, switches }));
    const views = standInViews();
    const { game } = gameWith({
      loadPlatform: async () => standInPlatform(storage),
      loadContent: async () => standInContent([{ bundle: standInBundle(), source: 'bundle' }]),
      createRoomView: views.create,
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    const { env } = views.views[0]!.options;
    expect(Object.hasOwn(env, 'switches')).toBe(expected !== undefined);
    expect(env.switches).toEqual(expected);
  });
});

describe('room scripts', () => {
  const said = (text: LocalisableText): ScriptRun['events'][number] => ({ kind: 'say', text });

  it('shows what the entry scripts say for 3500 ms, in the current locale', async () => {
    const bundle = standInBundle('1.0.0', {
      scripts: (_room, _trigger, saved) => ({
        saved: { ...saved, flags: ['greeted'] },
        events: [said('Hello'), said({ 'en-US': 'Welcome', 'de-DE': 'Willkommen' })],
      }),
    });
    const { game, deps } = gameWith({
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    expect(game.said).toBe('Welcome');
    const signals = deps.log.since(0).map(({ signal }) => signal);
    expect(signals.filter(({ kind }) => kind === 'say').map(({ text }) => text)).toEqual([
      'Hello',
      'Welcome',
    ]);
    expect(signals.find(({ kind }) => kind === 'saved')).toEqual({
      kind: 'saved',
      flags: ['greeted'],
      items: [],
    });
    await vi.advanceTimersByTimeAsync(3400 - 100);
    expect(game.said).toBe('Welcome');
    await vi.advanceTimersByTimeAsync(100);
    expect(game.said).toBe('');
  });

  it('follows a chain of room changes through at most 8 nested entries', async () => {
    const rooms = Array.from({ length: 12 }, (_, i) => `room-${i}`);
    const runs: string[] = [];
    const bundle = standInBundle('1.0.0', {
      rooms,
      scripts: (room, _trigger, saved) => {
        runs.push(room);
        const next = rooms[rooms.indexOf(room) + 1]!;
        return { saved: { ...saved, room: next }, events: [{ kind: 'goto', room: next }] };
      },
    });
    const views = standInViews();
    const { game } = gameWith({
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
      createRoomView: views.create,
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    expect(runs).toEqual(rooms.slice(0, 9));
    expect(game.roomId).toBe('room-9');
    expect(views.views.map(({ options }) => options.room)).toEqual(rooms.slice(0, 10));
    expect(game.savedGame?.room).toBe('room-9');
  });

  it('a click toggles the lamp, then the switch it operates, then runs the click scripts', async () => {
    const storage = memoryStorage();
    const triggers: unknown[] = [];
    const bundle = standInBundle('1.0.0', {
      scripts: (_room, trigger, saved) => {
        triggers.push(trigger);
        return { saved, events: [] };
      },
    });
    const views = standInViews();
    const { game, deps } = gameWith({
      loadPlatform: async () => standInPlatform(storage),
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
      createRoomView: views.create,
      facts: () => standInFacts({ lamp: { light: 'desk', switch: 'blind' } }),
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    const [view] = views.views;
    const mark = deps.log.current;

    view!.options.onClick('lamp');
    await vi.advanceTimersByTimeAsync(0);
    expect(view!.calls.filter(([name]) => name.startsWith('set')).slice(-2)).toEqual([
      ['setLight', 'desk', false],
      ['setSwitch', 'blind', true],
    ]);
    expect(triggers.at(-1)).toEqual({ on: 'click', target: 'lamp' });
    expect(game.settings.lights).toEqual({ nook: { desk: false, floor: false } });
    expect(game.settings.switches).toEqual({ nook: { blind: true } });
    const stored = JSON.parse(storage.map.get(SETTINGS_KEY)!);
    expect([stored.lights, stored.switches]).toEqual([
      game.settings.lights,
      game.settings.switches,
    ]);
    expect(signalTrail(deps.log).slice(mark)).toEqual(['saved']);
  });

  it('writes the saved games of successive clicks in order, each after the one before', async () => {
    const storage = memoryStorage();
    const bundle = standInBundle('1.0.0', {
      scripts: (_room, trigger, saved) =>
        (trigger as { on: string }).on === 'click'
          ? { saved: { ...saved, flags: [...saved.flags, `f${saved.flags.length}`] }, events: [] }
          : { saved, events: [] },
    });
    const views = standInViews();
    const { game } = gameWith({
      loadPlatform: async () => standInPlatform(storage),
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
      createRoomView: views.create,
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    // From now on the first write finishes last unless the next one waits for it.
    const write = storage.write;
    let writes = 0;
    storage.write = async (key, text) => {
      if (writes++ === 0) await new Promise((done) => setTimeout(done, 50));
      return write(key, text);
    };
    views.views[0]!.options.onClick('lamp');
    views.views[0]!.options.onClick('lamp');
    await vi.advanceTimersByTimeAsync(100);
    expect(game.savedGame?.flags).toEqual(['f0', 'f1']);
    expect(JSON.parse(storage.map.get(SAVED_GAME_KEY)!).flags).toEqual(['f0', 'f1']);
  });

  it("takes in another window's writes and keeps them in its own", async () => {
    const storage = memoryStorage();
    const platform = standInPlatform(storage);
    const bundle = standInBundle('1.0.0', {
      scripts: (_room, trigger, saved) =>
        (trigger as { on: string }).on === 'click'
          ? { saved: { ...saved, flags: [...saved.flags, 'clicked'] }, events: [] }
          : { saved, events: [] },
    });
    const views = standInViews();
    const { game } = gameWith({
      loadPlatform: async () => platform,
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
      createRoomView: views.create,
      facts: () => standInFacts({ lamp: { light: 'floor' } }),
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    const [view] = views.views;

    // Another window turned the desk lamp off, changed the music and was given a key.
    const theirs = { ...SETTINGS, lights: { nook: { desk: false, floor: false } }, music: 0.2 };
    storage.map.set(SETTINGS_KEY, JSON.stringify(theirs));
    storage.map.set(
      SAVED_GAME_KEY,
      JSON.stringify({ version: 1, room: 'nook', flags: [], items: ['key'] }),
    );
    platform.storedElsewhere(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(view!.calls.filter(([name]) => name === 'setLight')).toEqual([
      ['setLight', 'desk', false],
    ]);
    expect(game.settings.music).toBe(0.2);
    expect(game.savedGame?.items).toEqual(['key']);

    // This window's click writes only its own change over theirs.
    view!.options.onClick('lamp');
    await vi.advanceTimersByTimeAsync(0);
    expect(JSON.parse(storage.map.get(SETTINGS_KEY)!)).toMatchObject({
      lights: { nook: { desk: false, floor: true } },
      music: 0.2,
    });
    expect(JSON.parse(storage.map.get(SAVED_GAME_KEY)!)).toMatchObject({
      flags: ['clicked'],
      items: ['key'],
    });
  });

  it("carries a failed write's change with the next write", async () => {
    const storage = memoryStorage();
    const bundle = standInBundle('1.0.0', {
      scripts: (_room, trigger, saved) =>
        (trigger as { on: string }).on === 'click'
          ? { saved: { ...saved, flags: [...saved.flags, `f${saved.flags.length}`] }, events: [] }
          : { saved, events: [] },
    });
    const views = standInViews();
    const { game } = gameWith({
      loadPlatform: async () => standInPlatform(storage),
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
      createRoomView: views.create,
      facts: () => standInFacts({ lamp: { light: 'floor' }, blind: { switch: 'blind' } }),
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    const write = storage.write;
    storage.write = async () => false; // full, for the first click
    views.views[0]!.options.onClick('lamp');
    await vi.advanceTimersByTimeAsync(0);
    storage.write = write;
    views.views[0]!.options.onClick('blind');
    await vi.advanceTimersByTimeAsync(0);
    expect(JSON.parse(storage.map.get(SETTINGS_KEY)!)).toMatchObject({
      lights: { nook: { desk: true, floor: true } },
      switches: { nook: { blind: true } },
    });
    expect(JSON.parse(storage.map.get(SAVED_GAME_KEY)!).flags).toEqual(['f0', 'f1']);
  });

  it('reports a click whose scripts fail and goes on', async () => {
    let fail = false;
    const bundle = standInBundle('1.0.0', {
      scripts: (_room, _trigger, saved) => {
        if (fail) throw new Error('room nook is missing');
        return { saved, events: [] };
      },
    });
    const views = standInViews();
    const { game, deps } = gameWith({
      loadContent: async () => standInContent([{ bundle, source: 'bundle' }]),
      createRoomView: views.create,
    });
    game.mount();
    await vi.advanceTimersByTimeAsync(100);
    fail = true;
    views.views[0]!.options.onClick('picture');
    await vi.advanceTimersByTimeAsync(0);
    expect(deps.report).toHaveBeenCalledWith('room scripts', new Error('room nook is missing'));
    expect(game.boot.phase).toBe('ready');
  });
});
