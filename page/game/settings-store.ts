// The settings record as stored under `nook.settings`. The core checks a stored record and
// gives the defaults; this module only reads and writes the text through the bridge.

import type { Bundle } from '../core/nook-core';
import type { PlatformStorage } from '../platform/bridge';

export const SETTINGS_KEY = 'nook.settings';

export type TimePreset = 'now' | 'dawn' | 'morning' | 'day' | 'sunset' | 'night';
export type CloudKind = 'cumulus' | 'stratus' | 'cirrus' | 'storm';
export type Precip = 'none' | 'rain' | 'snow';

/** A weather as the window shows it; a custom weather from the World sheet has this form. */
export interface WeatherRecord {
  cover: number;
  clouds: CloudKind;
  precip: Precip;
  intensity: number;
  fog: number;
  /** °C; a preset or custom weather may leave it to the live weather. */
  temperature?: number;
  snowCover: number;
  wind: { speed: number; from: number };
}

/** Room id → light or switch id → on. */
export type RoomToggles = Record<string, Record<string, boolean>>;

export interface Settings {
  lights: RoomToggles;
  switches: RoomToggles;
  time: TimePreset;
  /** `now` or one of the world's season names. */
  season: string;
  /** `live`, `custom` or one of the world's weather presets; empty without a world. */
  weather: string;
  custom: WeatherRecord | null;
  /** Music volume, 0 (off) to 1. */
  music: number;
  /** Degrees; null means the room's own field of view. */
  fov: 60 | 70 | 90 | null;
  turn: 0.5 | 0.67 | 1 | 1.5 | 2;
  smooth: 0 | 0.1 | 0.25;
  centred: boolean;
}

/** The record the game view holds until content has loaded and the stored one is read. */
export const SETTINGS_BEFORE_CONTENT: Readonly<Settings> = Object.freeze({
  lights: {},
  switches: {},
  time: 'now',
  season: 'now',
  weather: '',
  custom: null,
  music: 0.5,
  fov: null,
  turn: 1,
  smooth: 0.1,
  centred: false,
});

type SettingsRules = Pick<
  Bundle,
  'readSettings' | 'defaultSettings' | 'forceLockedSwitches' | 'mergeSettings'
>;

/**
 * The stored record checked key by key against the bundle (locked switches not yet forced). A
 * missing or unreadable record gives the defaults; nothing is written back while reading.
 */
export async function readSettings(
  storage: PlatformStorage,
  bundle: Pick<SettingsRules, 'readSettings'>,
): Promise<Settings> {
  const stored = await storage.read(SETTINGS_KEY);
  return JSON.parse(bundle.readSettings(stored)) as Settings;
}

/** The defaults of the loaded bundle: every lamp and switch at its room file's `on`. */
export function defaultSettings(bundle: Pick<SettingsRules, 'defaultSettings'>): Settings {
  return JSON.parse(bundle.defaultSettings()) as Settings;
}

/** The record with every locked switch at its room file's value. */
export function forceLockedSwitches(
  bundle: Pick<SettingsRules, 'forceLockedSwitches'>,
  settings: Settings,
): Settings {
  return JSON.parse(bundle.forceLockedSwitches(settingsText(settings))) as Settings;
}

/**
 * The stored text: every key, in the stored order. The order is set here rather than taken from
 * the object, since a record the game view rebuilt may have gained its keys in any order.
 */
export function settingsText(settings: Settings): string {
  const { lights, switches, time, season, weather, custom, music, fov, turn, smooth, centred } =
    settings;
  return JSON.stringify({
    lights,
    switches,
    time,
    season,
    weather,
    custom,
    music,
    fov,
    turn,
    smooth,
    centred,
  });
}

/**
 * The record as stored now, with this window's change from `before` to `after` over it (each
 * lamp and switch on its own): what another window stored since is kept. `after` itself when
 * nothing usable is stored. Locked switches are not yet forced.
 */
export async function storedWithChange(
  storage: PlatformStorage,
  bundle: Pick<SettingsRules, 'mergeSettings'>,
  before: Settings,
  after: Settings,
): Promise<Settings> {
  const stored = await storage.read(SETTINGS_KEY);
  return JSON.parse(
    bundle.mergeSettings(settingsText(before), settingsText(after), stored),
  ) as Settings;
}

/**
 * Writes the whole record, made of what is stored now and this window's change from `before`
 * to `after`; the record written, or null when the storage refused it. Callers await each write.
 */
export async function writeSettings(
  storage: PlatformStorage,
  bundle: Pick<SettingsRules, 'mergeSettings'>,
  before: Settings,
  after: Settings,
): Promise<Settings | null> {
  const record = await storedWithChange(storage, bundle, before, after);
  return (await storage.write(SETTINGS_KEY, settingsText(record))) ? record : null;
}
