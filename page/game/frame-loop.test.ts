import { describe, expect, it, vi } from 'vitest';
import { type DisplayFrames, runFrameLoop } from './frame-loop';
import { StandInVisibility } from './game-stand-ins';

/** Display frames that come only when the test gives them. */
function manualFrames() {
  const pending = new Map<number, (t: number) => void>();
  let next = 1;
  const frames: DisplayFrames = {
    request: (callback) => {
      pending.set(next, callback);
      return next++;
    },
    cancel: (handle) => void pending.delete(handle),
  };
  const give = (t: number) => {
    const callbacks = [...pending.values()];
    pending.clear();
    for (const callback of callbacks) callback(t);
  };
  return { frames, give, pending };
}

describe('runFrameLoop', () => {
  it('runs every frame, asks for none while hidden, and stops for good', () => {
    const { frames, give, pending } = manualFrames();
    const visibility = new StandInVisibility();
    const frame = vi.fn();
    const stop = runFrameLoop(frame, { frames, visibility, report: vi.fn() });

    give(16);
    give(33);
    expect(frame.mock.calls).toEqual([[16], [33]]);

    visibility.set(false);
    expect(pending.size).toBe(0);
    visibility.set(true);
    visibility.set(true);
    expect(pending.size).toBe(1);
    give(5000);
    expect(frame).toHaveBeenLastCalledWith(5000);

    stop();
    expect(pending.size).toBe(0);
    visibility.set(false);
    visibility.set(true);
    expect(pending.size).toBe(0);
  });

  it('goes on after a failing frame and reports only the first failure', () => {
    const { frames, give } = manualFrames();
    const report = vi.fn();
    const frame = vi.fn((t: number) => {
      if (t < 50) throw new Error(`frame ${t} failed`);
    });
    runFrameLoop(frame, { frames, visibility: new StandInVisibility(), report });
    give(16);
    give(33);
    give(50);
    expect(frame).toHaveBeenCalledTimes(3);
    expect(report.mock.calls).toEqual([[new Error('frame 16 failed')]]);
  });
});
