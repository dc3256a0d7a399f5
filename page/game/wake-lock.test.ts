import { describe, expect, it, vi } from 'vitest';
import { StandInVisibility } from './game-stand-ins';
import { holdScreenWakeLock } from './wake-lock';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('holdScreenWakeLock', () => {
  it('asks whenever the page is visible, ignores refusals and releases at the end', async () => {
    const sentinel = { release: vi.fn(async () => {}) };
    const request = vi
      .fn()
      .mockRejectedValueOnce(new DOMException('not allowed', 'NotAllowedError'))
      .mockResolvedValue(sentinel);
    const visibility = new StandInVisibility(true);
    const release = holdScreenWakeLock(visibility, { wakeLock: { request } as never });
    await settle();
    visibility.set(false);
    visibility.set(true);
    await settle();
    expect(request.mock.calls).toEqual([['screen'], ['screen']]);
    release();
    expect(sentinel.release).toHaveBeenCalledTimes(1);
    visibility.set(true);
    expect(request).toHaveBeenCalledTimes(2);
  });

  it('does nothing where the facility does not exist', () => {
    expect(() => holdScreenWakeLock(new StandInVisibility(), {})()).not.toThrow();
  });
});
