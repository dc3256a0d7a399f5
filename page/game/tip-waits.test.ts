import { describe, expect, it } from 'vitest';
import { SignalLog } from './signal-log';
import { lookTried, sitTried, walkTried } from './tip-waits';

async function settled(promise: Promise<unknown>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
}

describe('look tip', () => {
  it('is not done by settled turns within 5 degrees of where the view had settled', async () => {
    const log = new SignalLog();
    log.log({ kind: 'orbit', yaw: 370, pitch: -10 });
    const shownAt = log.current;
    const tried = lookTried(log, shownAt);
    for (const [yaw, pitch] of [
      [375, -10],
      [365, -15],
      [370, -5],
    ]) {
      log.log({ kind: 'orbit', yaw, pitch });
      expect(await settled(tried)).toBe(false);
    }
    // The yaw is not wrapped: 10° is 360° away from 370°, a real turn.
    log.log({ kind: 'orbit', yaw: 10, pitch: -10 });
    expect(await tried).toEqual({ kind: 'orbit', yaw: 10, pitch: -10 });
  });

  it('is done at a turn of just over 5 degrees in pitch alone', async () => {
    const log = new SignalLog();
    log.log({ kind: 'orbit', yaw: 0, pitch: 0 });
    const tried = lookTried(log, log.current);
    log.log({ kind: 'orbit', yaw: 0, pitch: 5.001 });
    expect(await tried).toMatchObject({ pitch: 5.001 });
  });

  it('is done at the first settled turn at all when none had settled before', async () => {
    const log = new SignalLog();
    log.log({ kind: 'rendered' });
    const tried = lookTried(log, log.current);
    log.log({ kind: 'arrived' });
    expect(await settled(tried)).toBe(false);
    log.log({ kind: 'orbit', yaw: 0.5, pitch: 0 });
    expect(await tried).toMatchObject({ yaw: 0.5 });
  });
});

describe('walk tip', () => {
  it('is done at the first arrival after it was shown', async () => {
    const log = new SignalLog();
    log.log({ kind: 'arrived' });
    const tried = walkTried(log, log.current);
    log.log({ kind: 'home' });
    expect(await settled(tried)).toBe(false);
    log.log({ kind: 'arrived' });
    expect(await tried).toEqual({ kind: 'arrived' });
  });
});

describe('sit tip', () => {
  it.each([
    [{ kind: 'seated', seat: 'armchair' }],
    [{ kind: 'writing', on: true }],
    [{ kind: 'focus', target: 'picture-meadow' }],
  ])('is done by %j', async (signal) => {
    const log = new SignalLog();
    const tried = sitTried(log, log.current);
    log.log(signal);
    expect(await tried).toEqual(signal);
  });

  it('skips leaving a view, writing ending and anything before it was shown', async () => {
    const log = new SignalLog();
    log.log({ kind: 'seated', seat: 'bed' });
    const tried = sitTried(log, log.current);
    log.log({ kind: 'focus', target: null });
    log.log({ kind: 'writing', on: false });
    log.log({ kind: 'stood' });
    expect(await settled(tried)).toBe(false);
    log.log({ kind: 'focus', target: null });
    expect(await settled(tried)).toBe(false);
    log.log({ kind: 'focus', target: 'window' });
    expect(await tried).toEqual({ kind: 'focus', target: 'window' });
  });
});
