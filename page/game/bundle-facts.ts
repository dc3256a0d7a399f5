// What the game view asks of a loaded bundle besides its settings and saved-game rules: the
// rooms' lights, the world's seasons and weather presets, which lamp or switch an object
// operates, and the clock of a time preset. The core decides all of these.
import type { LocalisableText } from '../core/nook-core';
import type { LoadedBundle } from '../content/load-bundle';
import { defaultSettings, type TimePreset, type WeatherRecord } from './settings-store';

export interface RoomFacts {
  /** The ids of the room's lights, in file order. */
  lights: string[];
  /** The room's default field of view (`camera.fov`), degrees; 0 while the core does not say. */
  fov: number;
}

export interface WorldFacts {
  /** Season names in file order. */
  seasons: string[];
  /** Season name → label, for the seasons that have one. */
  seasonLabels: Record<string, LocalisableText>;
  /** Weather preset name → its weather, in key order; empty without a world. */
  presets: Record<string, WeatherRecord>;
}

/** What an object operates when clicked: a light whose `switch` it is, an unlocked switch. */
export interface ClickTargets {
  light: string | null;
  switch: string | null;
}

export interface BundleFacts {
  room(id: string): RoomFacts | null;
  world(): WorldFacts;
  /** The cat's routine names when `room` is the cat's room, else none. */
  routines(room: string): string[];
  clickTargets(room: string, object: string): ClickTargets;
  /** The clock a time preset fixes for today (ms since the epoch); null for `now`. */
  presetClock(room: string, preset: TimePreset, now: number): number | null;
}

/**
 * The facts of a loaded bundle, as far as the core's bindings give them yet: the rooms and
 * their lights (from the core's default settings, which list every lamp in file order). The
 * world, click targets and time presets answer as a bundle without them would.
 */
export function bundleFacts(bundle: LoadedBundle): BundleFacts {
  const rooms = new Set(bundle.summary.rooms);
  let lightsByRoom: Record<string, Record<string, boolean>> | undefined;
  return {
    room(id) {
      if (!rooms.has(id)) return null;
      lightsByRoom ??= defaultSettings(bundle.core).lights;
      return { lights: Object.keys(lightsByRoom[id] ?? {}), fov: 0 };
    },
    world: () => ({ seasons: [], seasonLabels: {}, presets: {} }),
    routines: () => [],
    clickTargets: () => ({ light: null, switch: null }),
    presetClock: () => null,
  };
}
