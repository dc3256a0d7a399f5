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

/**
 * Writes the saved game and, when the storage kept it, logs `saved` with copies of its flags
 * and items. A failed write is neither retried nor reported; only the signal is missing.
 */
export async function writeSavedGame(
  storage: PlatformStorage,
  saved: SavedGame,
  log: SignalLog,
): Promise<boolean> {
  const written = await storage.write(SAVED_GAME_KEY, JSON.stringify(saved));
  if (written) log.log({ kind: 'saved', flags: [...saved.flags], items: [...saved.items] });
  return written;
}

/**
 * Saved-game writes one after another: each waits until the one before has finished, so an
 * older record can never land after a newer one.
 */
export class SavedGameWrites {
  #last: Promise<unknown> = Promise.resolve();

  write(storage: PlatformStorage, saved: SavedGame, log: SignalLog): Promise<boolean> {
    const written = this.#last.then(() => writeSavedGame(storage, saved, log));
    this.#last = written.catch(() => {});
    return written;
  }
}
