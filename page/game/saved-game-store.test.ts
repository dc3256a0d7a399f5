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
    const merge = vi.fn((_before: string, after: string) => after);
    expect(await writeSavedGame(storage, { mergeSavedGame: merge }, saved, saved, log)).toEqual(
      saved,
    );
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
    const merge = (_before: string, after: string) => after;
    expect(
      await writeSavedGame(
        memoryStorage({}, true).storage,
        { mergeSavedGame: merge },
        saved,
        saved,
        log,
      ),
    ).toBe(null);
    expect(log.current).toBe(0);
  });

  it('writes the stored record with this change over it and logs what was written', async () => {
    const other = '{"version":1,"room":"nook","flags":[],"items":["key"]}';
    const { storage, map } = memoryStorage({ [SAVED_GAME_KEY]: other });
    const log = new SignalLog();
    const before = JSON.parse(NEW_GAME) as SavedGame;
    const after = { ...before, flags: ['lit'] };
    const merged = '{"version":1,"room":"nook","flags":["lit"],"items":["key"]}';
    const merge = vi.fn(() => merged);
    expect(await writeSavedGame(storage, { mergeSavedGame: merge }, before, after, log)).toEqual(
      JSON.parse(merged),
    );
    expect(merge).toHaveBeenCalledExactlyOnceWith(NEW_GAME, JSON.stringify(after), other);
    expect(map.get(SAVED_GAME_KEY)).toBe(merged);
    expect(log.since(0)[0]?.signal).toEqual({ kind: 'saved', flags: ['lit'], items: ['key'] });
  });
});
