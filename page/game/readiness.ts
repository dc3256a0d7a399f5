import type { SignalLog } from './signal-log';
import type { Visibility } from './visibility';

/** How long a start waits for the room's first frame, counted while the page is visible. */
export const READINESS_LIMIT_MS = 15_000;

/**
 * Settles once a `rendered` signal is logged after `after`. Fails with "the room was not drawn
 * in time" when the limit passes first; its clock starts only once the page is visible, since a
 * hidden page draws nothing and must not count as late.
 */
export function waitUntilDrawn(
  log: SignalLog,
  after: number,
  visibility: Visibility,
  limitMs: number = READINESS_LIMIT_MS,
): Promise<void> {
  return new Promise((resolve, reject) => {
    let settled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stopWatching: (() => void) | undefined;

    const finish = () => {
      settled = true;
      clearTimeout(timer);
      stopWatching?.();
      stopWatching = undefined;
    };
    const startLimit = () => {
      timer = setTimeout(() => {
        if (settled) return;
        finish();
        reject(new Error('the room was not drawn in time'));
      }, limitMs);
    };

    if (visibility.visible()) {
      startLimit();
    } else {
      stopWatching = visibility.onChange(() => {
        if (settled || !visibility.visible()) return;
        stopWatching?.();
        stopWatching = undefined;
        startLimit();
      });
    }

    void log.waitFor('rendered', {}, after).then(() => {
      if (settled) return;
      finish();
      resolve();
    });
  });
}
