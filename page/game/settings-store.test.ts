import { describe, expect, it, vi } from 'vitest';
import type { PlatformStorage } from '../platform/bridge';
import {
  type Settings,
  SETTINGS_KEY,
  forceLockedSwitches,
  readSettings,
  settingsText,
  writeSettings,
} from './settings-store';

/** Storage over a map; `refuse` makes every write fail, as a full or disabled store does. */
function memoryStorage(entries: Record<string, string> = {}, refuse = false) {
  const map = new Map(Object.entries(entries));
  const writes: [string, string][] = [];
  const storage: PlatformStorage = {
    read: async (key) => map.get(key) ?? null,
    write: async (key, text) => {
      writes.push([key, text]);
      if (refuse) return false;
      map.set(key, text);
      return true;
    },
    remove: async (key) => void map.delete(key),
  };
  return { storage, map, writes };
}

const RECORD: Settings = {
  lights: { nook: { desk: true, floor: false } },
  switches: { nook: { window: false } },
  time: 'sunset',
  season: 'summer',
  weather: 'clear',
  custom: null,
  music: 0.5,
  fov: null,
  turn: 1,
  smooth: 0.1,
  centred: false,
};

const STORED_ORDER =
  '{"lights":{"nook":{"desk":true,"floor":false}},"switches":{"nook":{"window":false}},' +
  '"time":"sunset","season":"summer","weather":"clear","custom":null,"music":0.5,"fov":null,' +
  '"turn":1,"smooth":0.1,"centred":false}';

describe('readSettings', () => {
  it('gives the core the stored text, or null when there is none', async () => {
    const readText = vi.fn((stored: string | null) => (stored ? STORED_ORDER : '{"music":0.5}'));
    const { storage } = memoryStorage({ [SETTINGS_KEY]: '{"fov":75}' });
    expect(await readSettings(storage, { readSettings: readText })).toEqual(RECORD);
    expect(readText).toHaveBeenLastCalledWith('{"fov":75}');

    await readSettings(memoryStorage().storage, { readSettings: readText });
    expect(readText).toHaveBeenLastCalledWith(null);
  });
});

describe('writeSettings', () => {
  it('writes the whole record once, every key in the stored order', async () => {
    const { storage, writes } = memoryStorage();
    // Rebuilt by the game view with its keys in another order, and a key that is not stored.
    const { centred, lights, music, ...rest } = RECORD;
    const rebuilt = { music, centred, ...rest, lights, extra: 1 } as unknown as Settings;
    const merge = vi.fn((_before: string, after: string) => after);
    expect(await writeSettings(storage, { mergeSettings: merge }, RECORD, rebuilt)).toEqual(RECORD);
    expect(writes).toEqual([[SETTINGS_KEY, STORED_ORDER]]);
  });

  it('writes what the core makes of the stored record and this change, then answers it', async () => {
    const storedByOther = STORED_ORDER.replace('"desk":true', '"desk":false');
    const { storage, map } = memoryStorage({ [SETTINGS_KEY]: storedByOther });
    const mine = { ...RECORD, music: 0.2 };
    const merged = storedByOther.replace('"music":0.5', '"music":0.2');
    const merge = vi.fn(() => merged);
    expect(await writeSettings(storage, { mergeSettings: merge }, RECORD, mine)).toEqual(
      JSON.parse(merged),
    );
    expect(merge).toHaveBeenCalledExactlyOnceWith(
      settingsText(RECORD),
      settingsText(mine),
      storedByOther,
    );
    expect(map.get(SETTINGS_KEY)).toBe(merged);
  });

  it("answers the storage's refusal", async () => {
    const { storage, map } = memoryStorage({}, true);
    const merge = (_before: string, after: string) => after;
    expect(await writeSettings(storage, { mergeSettings: merge }, RECORD, RECORD)).toBe(null);
    expect(map.size).toBe(0);
  });
});

describe('forceLockedSwitches', () => {
  it('gives the core the stored text and takes its record', () => {
    const force = vi.fn(() => STORED_ORDER.replace('"window":false', '"window":true'));
    const forced = forceLockedSwitches({ forceLockedSwitches: force }, RECORD);
    expect(force).toHaveBeenCalledExactlyOnceWith(settingsText(RECORD));
    expect(forced.switches).toEqual({ nook: { window: true } });
    expect(RECORD.switches).toEqual({ nook: { window: false } });
  });
});
