// The boot overlay: the page's own markup (game/index.html), shown from the first paint until
// the room has been drawn.
import type { SignalLog } from './signal-log';

/** How long the overlay's fade takes before the element goes. */
export const OVERLAY_FADE_MS = 500;

export function findOverlay(doc: Document = document): HTMLElement | null {
  return doc.querySelector<HTMLElement>('[data-boot]');
}

export type RequestFrame = (callback: () => void) => unknown;

/**
 * Fades the overlay out once any room view has drawn (a `rendered` signal with any number), two
 * display frames later so that the drawn frame is on screen under it, and removes it after the
 * fade. Once per page.
 */
export async function hideOverlayWhenRendered(
  log: SignalLog,
  overlay: HTMLElement,
  requestFrame: RequestFrame = requestAnimationFrame,
): Promise<void> {
  await log.waitFor('rendered', {}, 0);
  await new Promise<void>((resolve) => requestFrame(() => requestFrame(resolve)));
  overlay.classList.add('boot-done');
  setTimeout(() => overlay.remove(), OVERLAY_FADE_MS);
}
