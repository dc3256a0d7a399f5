import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CoreRoomView, CoreRoomViewOptions } from '../core/room-view';
import { standInBundle, StandInVisibility } from './game-stand-ins';
import { openRoomView } from './room-view-core';
import type { RoomViewOptions } from './room-view';
import { SignalLog } from './signal-log';

afterEach(() => {
  document.body.replaceChildren();
  vi.unstubAllGlobals();
});

/** A core room view that records its calls; `failResize` makes sizing throw. */
function standInCore(failResize = false) {
  const calls: unknown[][] = [];
  let given: CoreRoomViewOptions | undefined;
  class Core {
    constructor(...args: unknown[]) {
      calls.push(['new', args[1], args[3]]);
      given = args[4] as CoreRoomViewOptions;
    }
    resize(width: number, height: number) {
      calls.push(['resize', width, height]);
      if (failResize) throw new Error('the canvas gives no webgl2 context');
      return null;
    }
    env() {
      return '{"time":"night","lights":{"desk":true}}';
    }
    setOptics(text: string) {
      calls.push(['setOptics', text]);
    }
    cat() {
      return 'null';
    }
    request(routine: string) {
      calls.push(['request', routine]);
    }
    advanceUntil(kind: string, fields: string, seconds: number) {
      calls.push(['advanceUntil', kind, fields, seconds]);
      return '{"kind":"landed","surface":"desk"}';
    }
    catStatus() {
      return '{"doing":["cat.doing.jump","cat.doing.sit"],"where":["cat.where.desk"]}';
    }
    frameCall() {
      return () => {};
    }
    dispose() {
      calls.push(['dispose']);
    }
    delete() {
      calls.push(['delete']);
    }
  }
  return {
    Core: Core as unknown as new (...args: never[]) => CoreRoomView,
    calls,
    options: () => given!,
  };
}

function options(log = new SignalLog()): RoomViewOptions {
  const stage = document.createElement('div');
  const canvas = document.createElement('canvas');
  stage.append(canvas);
  document.body.append(stage);
  return {
    canvas,
    bundle: standInBundle(),
    room: 'nook',
    env: { time: 'night', lights: { desk: true } },
    onClick: () => {},
    log,
    report: vi.fn(),
    visibility: new StandInVisibility(),
    readable: true,
    presentChangesOnly: true,
  };
}

describe('openRoomView', () => {
  it('sizes to the stage once per size, speaks JSON to the core, and frees it on dispose', () => {
    const observed: ResizeObserverCallback[] = [];
    const disconnect = vi.fn();
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: ResizeObserverCallback) {
          observed.push(callback);
        }
        observe() {}
        disconnect = disconnect;
      },
    );
    const core = standInCore();
    const log = new SignalLog();
    const view = openRoomView(core.Core as never, options(log));
    const resizeTo = (width: number, height: number) =>
      observed[0]!([{ contentRect: { width, height } } as ResizeObserverEntry], {} as never);
    resizeTo(0, 0); // the stage's size at creation again: nothing to do
    resizeTo(800, 600);
    resizeTo(800, 600);

    view.setOptics({ fov: null, turn: 1, smooth: 0.1, centred: false });
    expect(view.env()).toEqual({ time: 'night', lights: { desk: true } });
    expect(core.options().preserveDrawingBuffer).toBe(true);
    expect(core.options().presentChangesOnly).toBe(true);
    core.options().onSignal('{"kind":"rendered"}');
    expect(log.since(0)).toEqual([{ seq: 1, signal: { kind: 'rendered' } }]);
    expect(view.cat()).toBeNull();
    view.request('desk');
    expect(view.advanceUntil('landed', { surface: 'desk' }, 60)).toEqual({ kind: 'landed', surface: 'desk' });
    expect(view.catStatus()).toEqual({ doing: ['cat.doing.jump', 'cat.doing.sit'], where: ['cat.where.desk'] });

    view.dispose();
    view.dispose();
    expect(disconnect).toHaveBeenCalledTimes(1);
    expect(core.calls).toEqual([
      ['new', 'nook', '{"time":"night","lights":{"desk":true}}'],
      ['resize', 0, 0],
      ['resize', 800, 600],
      ['setOptics', '{"fov":null,"turn":1,"smooth":0.1,"centred":false}'],
      ['request', 'desk'],
      ['advanceUntil', 'landed', '{"surface":"desk"}', 60],
      ['dispose'],
      ['delete'],
    ]);
  });

  it('frees the core when the first sizing fails', () => {
    const core = standInCore(true);
    expect(() => openRoomView(core.Core as never, options())).toThrow(
      'the canvas gives no webgl2 context',
    );
    expect(core.calls.slice(-2)).toEqual([['dispose'], ['delete']]);
  });
});
