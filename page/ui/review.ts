// The review prompt: asks the store for a rating once the user has come back on a few different
// days and has spent some minutes with the game in sight; at most twice in the game's life, and
// only where a store can take the rating.
import type { Channel, PlatformStorage } from '../platform/bridge';

export const REVIEW_KEY = 'nook.review';
/** Days of use needed before each request, indexed by the requests already made. */
export const DAYS_NEEDED = [3, 10] as const;
export const STORE_CHANNELS: readonly string[] = ['play', 'app-store', 'mac-app-store'];
export const REVIEW_TICK_MS = 10_000;
/** Visible time within one page life before a request. */
export const VISIBLE_NEEDED_MS = 300_000;

export interface ReviewState {
  days: number;
  /** The last counted day, as the local date text ("Fri Dec 18 2026"). */
  last: string;
  asked: number;
}

/** The stored review state; anything unreadable counts from zero. */
export function readReviewState(text: string | null): ReviewState {
  let value: unknown;
  try {
    value = JSON.parse(text ?? '{}') ?? {};
  } catch {
    value = {};
  }
  const record = (typeof value === 'object' ? value : {}) as Record<string, unknown>;
  return {
    days: typeof record.days === 'number' ? record.days : 0,
    last: typeof record.last === 'string' ? record.last : '',
    asked: typeof record.asked === 'number' ? record.asked : 0,
  };
}

/** What the prompt needs of the platform bridge. */
export interface ReviewPlatform {
  readonly storage: PlatformStorage;
  channel(): Promise<Channel | string>;
  requestReview(): Promise<void>;
}

export interface ReviewOptions {
  /** True while a request must wait (a sheet open or a tip shown). */
  heldBack(): boolean;
  visible(): boolean;
  now?(): Date;
}

export class ReviewPrompt {
  readonly #options: ReviewOptions;
  #timer: ReturnType<typeof setInterval> | undefined;
  #starts = 0;

  constructor(options: ReviewOptions) {
    this.#options = options;
  }

  /** Counts today as a day of use and, when the rule allows, arms the request timer. */
  async start(platform: ReviewPlatform): Promise<void> {
    this.stop();
    const start = ++this.#starts;
    const { storage } = platform;
    let state = readReviewState(await storage.read(REVIEW_KEY));
    const today = (this.#options.now?.() ?? new Date()).toDateString();
    if (state.last !== today) {
      state = { ...state, days: state.days + 1, last: today };
      await storage.write(REVIEW_KEY, JSON.stringify(state)).catch(() => false);
    }
    const needed = DAYS_NEEDED[state.asked];
    const channel = await platform.channel();
    // A stop or a newer start while this one awaited the bridge wins.
    if (start !== this.#starts) return;
    if (needed === undefined || state.days < needed || !STORE_CHANNELS.includes(channel)) return;

    let visibleMs = 0;
    const asking = state;
    this.#timer = setInterval(() => {
      if (this.#options.visible()) visibleMs += REVIEW_TICK_MS;
      if (visibleMs < VISIBLE_NEEDED_MS || this.#options.heldBack()) return;
      this.stop();
      const asked = { ...asking, asked: asking.asked + 1 };
      void storage.write(REVIEW_KEY, JSON.stringify(asked)).catch(() => false);
      void platform.requestReview().catch(() => {});
    }, REVIEW_TICK_MS);
  }

  /** Disarms the request timer. */
  stop(): void {
    this.#starts++;
    clearInterval(this.#timer);
    this.#timer = undefined;
  }
}
