import type { ShareOutcome } from './bridge';

/** The parts of `navigator` that sharing uses; all optional, since browsers differ. */
export interface ShareNavigator {
  share?: (data: { text: string }) => Promise<void>;
  clipboard?: { writeText(text: string): Promise<void> };
}

const dismissed = (error: unknown) => error instanceof DOMException && error.name === 'AbortError';

/**
 * Shares through the system share operation where the browser has one, else copies the text to
 * the clipboard. A share the user dismissed is `shared`: they saw the sheet and chose, so copying
 * behind their back would be wrong.
 */
export async function shareFallback(
  text: string,
  nav: ShareNavigator = navigator,
): Promise<ShareOutcome> {
  if (typeof nav.share === 'function') {
    try {
      await nav.share({ text });
      return 'shared';
    } catch (error) {
      if (dismissed(error)) return 'shared';
    }
  }
  try {
    if (!nav.clipboard) return 'failed';
    await nav.clipboard.writeText(text);
    return 'copied';
  } catch {
    return 'failed';
  }
}
