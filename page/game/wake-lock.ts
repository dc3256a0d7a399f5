import type { Visibility } from './visibility';

type WakeLockNavigator = Partial<Pick<Navigator, 'wakeLock'>>;

/**
 * Keeps the screen on while the page is visible: a calm toy is left open to be looked at. The
 * browser drops the lock whenever the page is hidden, so it is asked for again on every change
 * to visible. Refusals and a missing facility are ignored. Returns what releases it for good.
 */
export function holdScreenWakeLock(
  visibility: Visibility,
  nav: WakeLockNavigator = navigator,
): () => void {
  let held: WakeLockSentinel | null = null;
  let active = true;

  const request = () => {
    if (!active || !visibility.visible() || !nav.wakeLock) return;
    nav.wakeLock.request('screen').then(
      (lock) => {
        if (active) held = lock;
        else void lock.release().catch(() => {});
      },
      () => {},
    );
  };

  request();
  const stop = visibility.onChange(request);
  return () => {
    active = false;
    stop();
    void held?.release().catch(() => {});
    held = null;
  };
}
