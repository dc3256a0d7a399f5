// The tips: three hints shown one at a time the first time the game is played, each until the
// user has done what it says or dismissed it. Which were done is kept under `nook.tips`, so a
// reload resumes at the first one not done.
import type { PlatformStorage } from '../platform/bridge';
import type { PointerKind } from '../game/screen.svelte';
import type { SignalLog } from '../game/signal-log';
import { lookTried, sitTried, walkTried } from '../game/tip-waits';
import { until } from './until.svelte';

export const TIPS = ['look', 'walk', 'sit'] as const;
export type TipName = (typeof TIPS)[number];

export const TIPS_KEY = 'nook.tips';
/** The pause before each tip, so that it never lands on top of what the user is doing. */
export const TIP_DELAY_MS = 1500;

const tried: Record<TipName, (log: SignalLog, shownAt: number) => Promise<unknown>> = {
  look: lookTried,
  walk: walkTried,
  sit: sitTried,
};

/** The text key of a tip for the pointer kind; only the look tip reads the same for both. */
export function tipTextKey(tip: TipName, pointer: PointerKind): string {
  return tip === 'look' ? 'tips.look' : `tips.${tip}.${pointer}`;
}

/** The tips done so far, in their fixed order; anything unreadable counts as none. */
export function readTipsSeen(text: string | null): TipName[] {
  let list: unknown;
  try {
    list = JSON.parse(text ?? '[]');
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  return TIPS.filter((tip) => list.includes(tip));
}

export interface TipsOptions {
  log: SignalLog;
  /** True while the tips must wait (a sheet is open); read inside a reactive scope. */
  heldBack(): boolean;
  delay?(ms: number): Promise<void>;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class Tips {
  /** The tip being shown, or none. */
  current = $state<TipName | null>(null);

  readonly #options: TipsOptions;
  #storage: PlatformStorage | null = null;
  #seen: TipName[] = [];
  #generation = 0;
  #dismiss: (() => void) | null = null;

  constructor(options: TipsOptions) {
    this.#options = options;
  }

  /** Reads which tips were done, then runs the rest. */
  async start(storage: PlatformStorage): Promise<void> {
    this.#storage = storage;
    this.#seen = readTipsSeen(await storage.read(TIPS_KEY));
    await this.#run();
  }

  /** Ends the current tip as if it had been done. */
  dismiss(): void {
    this.#dismiss?.();
  }

  /** Ends the current run for good: the game view went away. */
  stop(): void {
    this.#generation++;
    this.current = null;
    this.dismiss();
  }

  /** Forgets every tip done, at once in storage too, and runs them again from the first. */
  async restart(): Promise<void> {
    this.#seen = [];
    void this.#store();
    await this.#run();
  }

  async #run(): Promise<void> {
    const generation = ++this.#generation;
    this.current = null;
    this.dismiss();
    const { log, heldBack, delay = wait } = this.#options;
    for (const tip of TIPS) {
      if (this.#seen.includes(tip)) continue;
      await delay(TIP_DELAY_MS);
      await until(() => !heldBack());
      if (generation !== this.#generation) return;
      const shownAt = log.current;
      this.current = tip;
      await new Promise<void>((resolve) => {
        this.#dismiss = resolve;
        void tried[tip](log, shownAt).then(() => resolve());
      });
      if (generation !== this.#generation) return;
      this.#dismiss = null;
      this.current = null;
      this.#seen.push(tip);
      void this.#store();
    }
  }

  // A failed write is let go: the tips go on from what is in memory.
  async #store(): Promise<void> {
    await this.#storage?.write(TIPS_KEY, JSON.stringify(this.#seen)).catch(() => false);
  }
}
