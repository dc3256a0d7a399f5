// What each tip waits for before it counts as tried. Each is given the number of the last
// signal when the tip was shown and completes with the signal that did it.

import type { OrbitSignal, Signal, SignalLog } from './signal-log';

/** A settled turn counts only beyond this many degrees from where the view had settled before. */
export const LOOK_DEGREES = 5;

/** Done at the first settled turn that really moved the view. */
export async function lookTried(log: SignalLog, shownAt: number): Promise<Signal> {
  const before = log.lastOrbit();
  let after = shownAt;
  for (;;) {
    const orbit = (await log.waitFor('orbit', {}, after)) as OrbitSignal;
    if (
      !before ||
      Math.abs(orbit.yaw - before.yaw) > LOOK_DEGREES ||
      Math.abs(orbit.pitch - before.pitch) > LOOK_DEGREES
    ) {
      return orbit;
    }
    after = log.current;
  }
}

/** Done at the first walk that arrived. */
export function walkTried(log: SignalLog, shownAt: number): Promise<Signal> {
  return log.waitFor('arrived', {}, shownAt);
}

// Leaving a look-closer view also logs `focus`, with a null target; only reaching one counts.
async function focusReached(log: SignalLog, shownAt: number): Promise<Signal> {
  let after = shownAt;
  for (;;) {
    const focus = await log.waitFor('focus', {}, after);
    if (focus.target !== null) return focus;
    after = log.current;
  }
}

/** Done at the first seat taken, writing begun or look-closer view reached. */
export function sitTried(log: SignalLog, shownAt: number): Promise<Signal> {
  return Promise.race([
    log.waitFor('seated', {}, shownAt),
    log.waitFor('writing', { on: true }, shownAt),
    focusReached(log, shownAt),
  ]);
}
