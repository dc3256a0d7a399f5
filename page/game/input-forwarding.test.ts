import { describe, expect, it, vi } from 'vitest';

import { forwardInput } from './input-forwarding';

function recordingCore() {
  const calls: unknown[][] = [];
  const record =
    (name: string, answer?: unknown) =>
    (...args: unknown[]) => {
      calls.push([name, ...args]);
      return answer;
    };
  return {
    calls,
    core: {
      pointerDown: record('pointerDown', true),
      pointerMove: record('pointerMove'),
      pointerUp: record('pointerUp'),
      pointerCancel: record('pointerCancel'),
      wheel: record('wheel'),
      keyDown: record('keyDown'),
    },
  };
}

const pointer = (type: string, init: Record<string, unknown>) =>
  Object.assign(new Event(type, { cancelable: true }), {
    pointerId: 7,
    pointerType: 'touch',
    button: 0,
    ...init,
  });

describe('forwardInput', () => {
  it('forwards pointer, wheel and key events, keeps the page from scrolling, and stops on removal', () => {
    const canvas = document.createElement('canvas');
    document.body.append(canvas);
    canvas.setPointerCapture = vi.fn();
    const { core, calls } = recordingCore();
    const stop = forwardInput(canvas, core as never, vi.fn());
    expect(canvas.style.touchAction).toBe('none');

    canvas.dispatchEvent(pointer('pointerdown', { pageX: 10, pageY: 20 }));
    canvas.dispatchEvent(pointer('pointermove', { pageX: 12, pageY: 20 }));
    canvas.dispatchEvent(pointer('pointerup', { pageX: 12, pageY: 21 }));
    canvas.dispatchEvent(pointer('pointerdown', { pageX: 10, pageY: 20 }));
    canvas.dispatchEvent(pointer('pointercancel', {}));
    const wheel = Object.assign(new Event('wheel', { cancelable: true }), { deltaY: -100 });
    canvas.dispatchEvent(wheel);
    window.dispatchEvent(new Event('keydown'));

    expect(canvas.setPointerCapture).toHaveBeenCalledWith(7);
    expect(wheel.defaultPrevented).toBe(true);
    expect(calls.map((c) => c[0])).toEqual([
      'pointerDown',
      'pointerMove',
      'pointerUp',
      'pointerDown',
      'pointerCancel',
      'wheel',
      'keyDown',
    ]);
    expect(calls[0]!.slice(1, 5)).toEqual([7, 'touch', 10, 20]);
    expect(calls[5]).toEqual(['wheel', -100]);

    stop();
    canvas.dispatchEvent(pointer('pointerdown', { pageX: 1, pageY: 1 }));
    window.dispatchEvent(new Event('keydown'));
    expect(calls).toHaveLength(7);
    expect(canvas.style.touchAction).toBe('');
  });

  it('reports what the core throws and goes on listening', () => {
    const canvas = document.createElement('canvas');
    const report = vi.fn();
    const { core } = recordingCore();
    core.keyDown = () => {
      throw new Error('the room view is disposed');
    };
    const stop = forwardInput(canvas, core as never, report);
    window.dispatchEvent(new Event('keydown'));
    window.dispatchEvent(new Event('keydown'));
    expect(report).toHaveBeenCalledTimes(2);
    stop();
  });
});
