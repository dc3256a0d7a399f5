import { describe, expect, it } from 'vitest';
import { automationState, createAutomation, installAutomation } from './automation';
import { standInBundle } from './game-stand-ins';
import type { RoomView } from './room-view';
import { SignalLog } from './signal-log';

const before = () => ({
  log: new SignalLog(),
  boot: { phase: 'checking' } as const,
  said: '',
  view: null,
  savedGame: null,
});

describe('automation', () => {
  it('reads a game that is not running yet with the defaults', () => {
    expect(automationState(before())).toEqual({
      phase: 'checking',
      source: null,
      version: null,
      said: '',
      save: null,
      env: null,
      yaw: 0,
      yawTarget: 0,
      pitch: 0,
      pitchTarget: 0,
      maxPitch: 0,
      eye: [0, 0],
      screen: [0, 0],
      focal: 0,
      season: null,
      wind: null,
      weather: null,
      timeScale: 1,
      cat: null,
    });
  });

  it('refuses every room operation without a room view, but follows the log', async () => {
    const source = before();
    const nook = createAutomation(source);
    for (const call of [
      () => nook.setLamp(true),
      () => nook.look(10, 0),
      () => nook.setClock(null),
      () => nook.pixels(),
      () => nook.freezeCat(true),
      () => nook.advanceUntil('step', {}, 1),
    ]) {
      expect(call).toThrow('the game is not running yet');
    }
    source.log.log({ kind: 'boot', phase: 'checking', source: null, version: null });
    const next = nook.next('rendered');
    source.log.log({ kind: 'rendered' });
    expect(await next).toEqual({ kind: 'rendered' });
    expect(nook.seq()).toBe(2);
    expect(nook.since(1)).toEqual([{ seq: 2, signal: { kind: 'rendered' } }]);
  });

  it('acts on the current room view, in its units', () => {
    const calls: unknown[][] = [];
    const record =
      (name: string) =>
      (...args: unknown[]) =>
        void calls.push([name, ...args]);
    const view = {
      setLight: record('setLight'),
      look: record('look'),
      setClock: record('setClock'),
      pause: record('pause'),
    } as unknown as RoomView;
    const source = {
      ...before(),
      view,
      boot: { phase: 'ready', loaded: standInBundle('3.0.0'), source: 'cache' } as const,
    };
    const nook = createAutomation(source);
    nook.setLamp(false);
    nook.look(90, -45);
    nook.setClock('2026-06-21T12:00:00Z');
    nook.setClock(null);
    nook.freezeCat(true);
    expect(calls).toEqual([
      ['setLight', 'desk', false],
      ['look', Math.PI / 2, -Math.PI / 4],
      ['setClock', Date.UTC(2026, 5, 21, 12)],
      ['setClock', null],
      ['pause', true],
    ]);
    expect(() => nook.setClock('not a date')).toThrow('not a date is not a date');
  });

  it('refuses what is not a point, and hands the room view numbers only', () => {
    const calls: unknown[][] = [];
    const view = {
      setEye: (eye: unknown) => void calls.push(['setEye', eye]),
      walkTo: (point: unknown) => void calls.push(['walkTo', point]),
      look: (yaw: unknown, pitch: unknown) => void calls.push(['look', yaw, pitch]),
    } as unknown as RoomView;
    const nook = createAutomation({ ...before(), view });
    for (const [call, message] of [
      [() => nook.setEye(5 as never), 'setEye needs a point [x, z], not 5'],
      [() => nook.setEye([1] as never), 'setEye needs a point [x, z], not [1]'],
      [() => nook.walkTo(null as never), 'walkTo needs a point [x, z], not null'],
      [() => nook.walkTo(undefined as never), 'walkTo needs a point [x, z], not undefined'],
    ] as const) {
      expect(call).toThrow(message);
    }
    expect(calls).toEqual([]);
    // The room view refuses numbers that are not finite; text is no number either.
    nook.setEye(['a', 'b'] as never);
    nook.walkTo([1, 2]);
    nook.look('x' as never, 0);
    expect(calls).toEqual([
      ['setEye', [NaN, NaN]],
      ['walkTo', [1, 2]],
      ['look', NaN, 0],
    ]);
  });

  it('is installed as `nook` and taken off again', () => {
    const scope: Record<string, unknown> = {};
    const remove = installAutomation(scope, before());
    expect(typeof (scope.nook as { state?: unknown }).state).toBe('function');
    remove();
    expect('nook' in scope).toBe(false);
  });
});
