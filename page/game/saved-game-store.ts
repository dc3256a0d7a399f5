// The saved game as stored under `nook.save`: the room the player is in and the flags and items
// of the room scripts. The core decides whether a stored record is usable.

import type { Bundle } from '../core/nook-core';
import type { PlatformStorage } from '../platform/bridge';
import type { SignalLog } from './signal-log';

export const SAVED_GAME_KEY = 'nook.save';

/**
 * A saved game. Fields a newer version may add are kept as read and written back unchanged, so
 * the record is open.
 */
export interface SavedGame {
  readonly version: 1;
  readonly room: string;
  readonly flags: readonly string[];
  readonly items: readonly string[];
  readonly [field: string]: unknown;
}

/**
 * The stored saved game when the core accepts it, else a new one in the start room. Storage
 * failures count as no stored record.
 */
export async function readSavedGame(
  storage: PlatformStorage,
  bundle: Pick<Bundle, 'readSavedGame'>,
): Promise<SavedGame> {
  const stored = await storage.read(SAVED_GAME_KEY);
  return JSON.parse(bundle.readSavedGame(stored)) as SavedGame;
}

type SavedGameRules = Pick<Bundle, 'mergeSavedGame'>;

/**
 * The saved game as stored now, with this window's change from `before` to `after` over it: what
 * another window stored since (an item it was given, a flag it set) is kept. `after` itself
 * when nothing usable is stored.
 */
export async function storedWithChange(
  storage: PlatformStorage,
  bundle: SavedGameRules,
  before: SavedGame,
  after: SavedGame,
): Promise<SavedGame> {
  const stored = await storage.read(SAVED_GAME_KEY);
  return JSON.parse(
    bundle.mergeSavedGame(JSON.stringify(before), JSON.stringify(after), stored),
  ) as SavedGame;
}

/**
 * Writes the saved game, made of what is stored now and this window's change from `before` to
 * `after`, and when the storage kept it logs `saved` with copies of the flags and items written.
 * The record written, or null: a failed write is neither retried nor reported; only the signal
 * is missing.
 */
export async function writeSavedGame(
  storage: PlatformStorage,
  bundle: SavedGameRules,
  before: SavedGame,
  after: SavedGame,
  log: SignalLog,
): Promise<SavedGame | null> {
  const record = await storedWithChange(storage, bundle, before, after);
  if (!(await storage.write(SAVED_GAME_KEY, JSON.stringify(record)))) return null;
  log.log({ kind: 'saved', flags: [...record.flags], items: [...record.items] });
  return record;
}

/**
 * Saved-game writes one after another: each waits until the one before has finished, so an
 * older record can never land after a newer one. Each carries the change from the last record
 * that was written, so the change of a write that failed goes with the next one.
 */
export class SavedGameWrites {
  #last: Promise<unknown> = Promise.resolve();
  #pending = 0;
  #base: SavedGame | null = null;

  /** Whether a write has not finished yet. */
  get pending(): boolean {
    return this.#pending > 0;
  }

  /** The last record written, or read or taken in from the store; what later ones change. */
  get base(): SavedGame | null {
    return this.#base;
  }

  /** The record as read or taken in from the store: later writes carry what changes from it. */
  startFrom(record: SavedGame): void {
    this.#base = record;
  }

  write(
    storage: PlatformStorage,
    bundle: SavedGameRules,
    record: SavedGame,
    log: SignalLog,
  ): Promise<SavedGame | null> {
    this.#pending += 1;
    const written = this.#last
      .then(async () => {
        const stored = await writeSavedGame(storage, bundle, this.#base ?? record, record, log);
        if (stored) this.#base = record;
        return stored;
      })
      .finally(() => {
        this.#pending -= 1;
      });
    this.#last = written.catch(() => {});
    return written;
  }
}
