// Sharing from the settings sheet: the bridge shares the text (system share, else clipboard) and
// what it could not do quietly is shown in the sheet's note for a while.
import type { ShareOutcome } from '../platform/bridge';

/** How long `copied` or `failed` stays in the settings sheet's note. */
export const SHARE_RESULT_MS = 2500;

export class ShareResult {
  /** `copied` or `failed` while shown, else none. */
  current = $state<Exclude<ShareOutcome, 'shared'> | null>(null);
  #timer: ReturnType<typeof setTimeout> | undefined;

  /** Shares through `share` and shows its result; a second share starts the time again. */
  async share(share: (text: string) => Promise<ShareOutcome>, text: string): Promise<void> {
    const outcome = await share(text);
    clearTimeout(this.#timer);
    if (outcome === 'shared') {
      this.current = null;
      return;
    }
    this.current = outcome;
    this.#timer = setTimeout(() => {
      this.current = null;
    }, SHARE_RESULT_MS);
  }

  dispose(): void {
    clearTimeout(this.#timer);
  }
}
