import { afterEach, describe, expect, it, vi } from 'vitest';
import { type Signal, SignalLog } from './signal-log';

/** Whether a promise has settled once pending continuations have run. */
async function settled(promise: Promise<unknown>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
}

const env = (lights: Record<string, boolean>): Signal => ({ kind: 'env', time: 'day', lights });

describe('SignalLog numbering and bound', () => {
  it('numbers from 1 and keeps the newest 2000', () => {
    const log = new SignalLog();
    expect(log.current).toBe(0);
    expect(log.log({ kind: 'rendered' })).toBe(1);
    for (let i = 2; i <= 2500; i++) log.log({ kind: 'step', i });
    expect(log.current).toBe(2500);
    const all = log.since(0);
    expect(all).toHaveLength(2000);
    expect(all[0]).toEqual({ seq: 501, signal: { kind: 'step', i: 501 } });
    expect(all.at(-1)?.seq).toBe(2500);
    expect(log.since(2498).map(({ seq }) => seq)).toEqual([2499, 2500]);
    expect(log.since(2500)).toEqual([]);
  });

  it('gives the newest orbit still in the log', () => {
    const log = new SignalLog();
    expect(log.lastOrbit()).toBeUndefined();
    log.log({ kind: 'orbit', yaw: 10, pitch: 0 });
    log.log({ kind: 'orbit', yaw: 370, pitch: -5 });
    log.log({ kind: 'arrived' });
    expect(log.lastOrbit()).toEqual({ kind: 'orbit', yaw: 370, pitch: -5 });
  });
});

describe('SignalLog waits', () => {
  it('answers at once from a past signal after `after`, oldest first', async () => {
    const log = new SignalLog();
    log.log({ kind: 'seated', seat: 'armchair' });
    log.log({ kind: 'seated', seat: 'bed' });
    log.log({ kind: 'seated', seat: 'armchair', n: 2 });
    expect(await log.waitFor('seated', { seat: 'armchair' }, 0)).toEqual({
      kind: 'seated',
      seat: 'armchair',
    });
    expect(await log.waitFor('seated', { seat: 'armchair' }, 1)).toMatchObject({ n: 2 });
  });

  it('by default ignores every signal already logged', async () => {
    const log = new SignalLog();
    log.log({ kind: 'rendered' });
    const wait = log.waitFor('rendered');
    expect(await settled(wait)).toBe(false);
    log.log({ kind: 'rendered', late: true });
    expect(await wait).toEqual({ kind: 'rendered', late: true });
  });

  it('only looks at past signals the log still holds', async () => {
    const log = new SignalLog();
    log.log({ kind: 'boot', phase: 'ready' });
    for (let i = 0; i < 2000; i++) log.log({ kind: 'step' });
    expect(await settled(log.waitFor('boot', { phase: 'ready' }, 0))).toBe(false);
  });

  it('compares fields as whole JSON texts', async () => {
    const log = new SignalLog();
    log.log(env({ desk: true, floor: false }));
    log.log({ kind: 'env', time: 'night', lights: { desk: true } });
    log.log({ kind: 'saved', flags: ['b', 'a'], items: [] });

    // More lamps, or the same lamps in another order, is another record.
    expect(await log.waitFor('env', { lights: { desk: true } }, 0)).toMatchObject({
      time: 'night',
    });
    expect(await settled(log.waitFor('env', { lights: { floor: false, desk: true } }, 0))).toBe(
      false,
    );
    expect(await settled(log.waitFor('saved', { flags: ['a', 'b'] }, 0))).toBe(false);
    expect(await log.waitFor('saved', { flags: ['b', 'a'], items: [] }, 0)).toBeDefined();
    // A field the signal lacks matches nothing but an absent value; null is a value.
    expect(await settled(log.waitFor('env', { switches: null }, 0))).toBe(false);
    expect(await log.waitFor('env', {}, 1)).toMatchObject({ time: 'night' });
  });

  it('completes waiters in the order they were registered, each once', async () => {
    const log = new SignalLog();
    const order: string[] = [];
    const first = log.waitFor('click').then(() => order.push('first'));
    const other = log.waitFor('click', { target: 'bed' }).then(() => order.push('bed'));
    const second = log.waitFor('click', { target: 'lamp' }).then(() => order.push('second'));
    log.log({ kind: 'click', target: 'lamp' });
    await Promise.all([first, second]);
    expect(order).toEqual(['first', 'second']);
    log.log({ kind: 'click', target: 'bed' });
    await other;
    expect(order).toEqual(['first', 'second', 'bed']);
  });

  it('takes no fields as matching every signal, and refuses fields it could not test', async () => {
    const log = new SignalLog();
    const tip = log.waitFor('orbit', {});
    const none = log.waitFor('orbit', null);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    for (const [fields, message] of [
      [[1], 'the fields of a wait are a record, not [1]'],
      ['yaw', 'the fields of a wait are a record, not "yaw"'],
      [{ yaw: 10n }, 'the field yaw of a wait has no JSON text'],
      [{ pitch: cyclic }, 'the field pitch of a wait has no JSON text'],
    ] as const) {
      await expect(log.waitFor('orbit', fields as never)).rejects.toThrow(message);
    }
    // A signal whose field has no JSON text matches nothing and fails nobody.
    expect(() => log.log({ kind: 'orbit', yaw: cyclic, pitch: 0 })).not.toThrow();
    expect(log.log({ kind: 'orbit', yaw: 10, pitch: 0 })).toBe(2);
    expect(await none).toMatchObject({ yaw: cyclic });
    expect(await tip).toMatchObject({ yaw: cyclic });
    const later = log.waitFor('orbit', { yaw: 20 });
    log.log({ kind: 'orbit', yaw: cyclic });
    log.log({ kind: 'orbit', yaw: 20, pitch: 0 });
    expect(await later).toEqual({ kind: 'orbit', yaw: 20, pitch: 0 });
  });

  it('completes the waiters before log() returns, their continuations after', () => {
    const log = new SignalLog();
    let resumed = false;
    void log.waitFor('rendered').then(() => (resumed = true));
    log.log({ kind: 'rendered' });
    expect(resumed).toBe(false);
  });
});

describe('SignalLog sink', () => {
  afterEach(() => vi.restoreAllMocks());

  it('logs the JSON text of a signal, and reports and drops anything else', () => {
    const report = vi.spyOn(console, 'error').mockImplementation(() => {});
    const log = new SignalLog();
    const { sink } = log;
    sink('{"kind":"turned","id":"window","open":true}');
    for (const bad of ['{"kind":', '[]', '{"id":"x"}', '{"kind":3}', 'null']) sink(bad);
    expect(log.since(0)).toEqual([
      { seq: 1, signal: { kind: 'turned', id: 'window', open: true } },
    ]);
    expect(report).toHaveBeenCalledTimes(5);
  });
});
