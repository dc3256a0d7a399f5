// What the game view asks of a loaded bundle besides its settings and saved-game rules: the
// rooms' lights, the world's seasons and weather presets, which lamp or switch an object
// operates, and the clock of a time preset. The core decides all of these.
import type { LocalisableText } from '../core/nook-core';
import type { LoadedBundle } from '../content/load-bundle';
import type { TimePreset, WeatherRecord } from './settings-store';

export interface RoomFacts {
  /** The ids of the room's lights, in file order. */
  lights: string[];
  /** Light id → label, for the lights whose room-file entry has one. */
  labels: Record<string, LocalisableText>;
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
  /** Preset name → label, for the presets that have one. */
  presetLabels: Record<string, LocalisableText>;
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

/** The facts of a loaded bundle, as the core decides them. */
export function bundleFacts(bundle: LoadedBundle): BundleFacts {
  const core = bundle.core;
  let world: WorldFacts | undefined;
  return {
    room: (id) => JSON.parse(core.roomFacts(id)) as RoomFacts | null,
    world: () => (world ??= JSON.parse(core.worldFacts()) as WorldFacts),
    routines: (room) => JSON.parse(core.routines(room)) as string[],
    clickTargets: (room, object) => JSON.parse(core.clickTargets(room, object)) as ClickTargets,
    presetClock: (_room, preset, now) => core.presetClock(preset, now),
  };
}
