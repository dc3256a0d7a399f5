import { describe, expect, it, vi } from 'vitest';
import type { PlatformStorage } from '../platform/bridge';
import { SAVED_GAME_KEY, type SavedGame, readSavedGame, writeSavedGame } from './saved-game-store';
import { SignalLog } from './signal-log';

function memoryStorage(entries: Record<string, string> = {}, refuse = false) {
  const map = new Map(Object.entries(entries));
  const storage: PlatformStorage = {
    read: async (key) => map.get(key) ?? null,
    write: async (key, text) => {
      if (refuse) return false;
      map.set(key, text);
      return true;
    },
    remove: async (key) => void map.delete(key),
  };
  return { storage, map };
}

const NEW_GAME = '{"version":1,"room":"nook","flags":[],"items":[]}';

describe('readSavedGame', () => {
  it('gives the core the stored text, or null when there is none', async () => {
    const read = vi.fn((stored: string | null) => stored ?? NEW_GAME);
    const kept = '{"version":1,"room":"attic","flags":["lit"],"items":[],"visits":3}';
    const { storage } = memoryStorage({ [SAVED_GAME_KEY]: kept });
    expect(await readSavedGame(storage, { readSavedGame: read })).toEqual(JSON.parse(kept));
    expect(await readSavedGame(memoryStorage().storage, { readSavedGame: read })).toEqual(
      JSON.parse(NEW_GAME),
    );
    expect(read.mock.calls).toEqual([[kept], [null]]);
  });
});

describe('writeSavedGame', () => {
  it('stores the record with its extra fields in order, then logs saved with copies', async () => {
    const { storage, map } = memoryStorage();
    const log = new SignalLog();
    const saved: SavedGame = {
      version: 1,
      room: 'nook',
      flags: ['lamp-on'],
      items: ['key'],
      visits: 3,
    };
    expect(await writeSavedGame(storage, saved, log)).toBe(true);
    expect(map.get(SAVED_GAME_KEY)).toBe(
      '{"version":1,"room":"nook","flags":["lamp-on"],"items":["key"],"visits":3}',
    );
    const [entry] = log.since(0);
    expect(entry?.signal).toEqual({ kind: 'saved', flags: ['lamp-on'], items: ['key'] });
    expect(entry?.signal.flags).not.toBe(saved.flags);
    expect(entry?.signal.items).not.toBe(saved.items);
  });

  it('logs nothing when the storage refuses the write', async () => {
    const log = new SignalLog();
    const saved = JSON.parse(NEW_GAME) as SavedGame;
    expect(await writeSavedGame(memoryStorage({}, true).storage, saved, log)).toBe(false);
    expect(log.current).toBe(0);
  });
});
