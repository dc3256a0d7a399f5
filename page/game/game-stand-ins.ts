// Stand-ins for the game view's unit tests: a core bundle, content start-up, a platform and room
// views, each as small as the tests need and each recording what it was asked.
import { vi } from 'vitest';
import type { Bundle, ScriptRun } from '../core/nook-core';
import type { CandidateSource } from '../content/candidates';
import type { LoadedBundle } from '../content/load-bundle';
import { Messages } from '../content/messages';
import type { Platform, PlatformStorage } from '../platform/bridge';
import type { BundleFacts, ClickTargets } from './bundle-facts';
import type { GameContent, GameDeps } from './game.svelte';
import type { Environment, RoomView, RoomViewOptions } from './room-view';
import type { WeatherRecord } from './settings-store';
import { SignalLog } from './signal-log';
import type { Visibility } from './visibility';

export const SETTINGS = {
  lights: { nook: { desk: true, floor: false } },
  switches: {},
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

/** What every stand-in room view shows: noon of a summer day, clear and mild. */
export const STAND_IN_NOW = Date.UTC(2026, 5, 21, 12, 0);
export const STAND_IN_WEATHER: WeatherRecord = {
  cover: 0.1,
  clouds: 'cumulus',
  precip: 'none',
  intensity: 0,
  fog: 0,
  temperature: 21.4,
  snowCover: 0,
  wind: { speed: 2, from: 270 },
};

type Scripts = (room: string, trigger: unknown, saved: ScriptRun['saved']) => ScriptRun;

export function standInBundle(
  version = '1.0.0',
  { rooms = ['nook'], scripts }: { rooms?: string[]; scripts?: Scripts } = {},
): LoadedBundle {
  const core = {
    readSettings: (stored: string | null) => stored ?? JSON.stringify(SETTINGS),
    forceLockedSwitches: (text: string) => text,
    defaultSettings: () => JSON.stringify(SETTINGS),
    readSavedGame: (stored: string | null) =>
      stored ?? JSON.stringify({ version: 1, room: rooms[0], flags: [], items: [] }),
    // Key by key over what is stored: enough of the core's rule for the game view's tests.
    mergeSettings: (before: string, after: string, stored: string | null) => {
      if (stored === null) return after;
      const [b, a, out] = [before, after, stored].map(
        (t) => JSON.parse(t) as Record<string, unknown>,
      );
      for (const key of Object.keys(a!)) {
        if (JSON.stringify(a![key]) !== JSON.stringify(b![key])) out![key] = a![key];
      }
      return JSON.stringify(out);
    },
    mergeSavedGame: (before: string, after: string, stored: string | null) => {
      if (stored === null) return after;
      type Saved = ScriptRun['saved'];
      const [b, a, out] = [before, after, stored].map((t) => JSON.parse(t) as Saved);
      const gained = (list: 'flags' | 'items') => a![list].filter((x) => !b![list].includes(x));
      return JSON.stringify({
        ...out,
        room: a!.room !== b!.room ? a!.room : out!.room,
        flags: [...out!.flags, ...gained('flags')],
        items: [...out!.items, ...gained('items')],
      });
    },
    runScripts: (room: string, trigger: string, saved: string) =>
      JSON.stringify(
        scripts
          ? scripts(room, JSON.parse(trigger), JSON.parse(saved))
          : { saved: JSON.parse(saved), events: [] },
      ),
  } as unknown as Bundle;
  return {
    manifest: { version } as LoadedBundle['manifest'],
    summary: { version, createdAt: '', files: 0, textures: 0, rooms, locales: ['en-US'] },
    core,
    read: () => Promise.reject(new Error('no files here')),
    messageTrees: () => ({}),
    locale: () => 'en-US',
    release: vi.fn(),
  };
}

/** Content start-up over fixed candidates, each tried until one starts. */
export function standInContent(
  candidates: { bundle: LoadedBundle; source: CandidateSource }[],
  lastUpdate: string | null = null,
): GameContent & { start: ReturnType<typeof vi.fn>; failures: unknown[] } {
  const failures: unknown[] = [];
  return {
    failures,
    start: vi.fn(async (tryStart) => {
      for (const candidate of candidates) {
        try {
          await tryStart(candidate.bundle, candidate.source);
        } catch (error) {
          failures.push(error);
          candidate.bundle.release();
          continue;
        }
        return candidate;
      }
      throw new Error('no content on this device starts');
    }),
    lastUpdate: () =>
      Promise.resolve(lastUpdate === null ? null : ({ version: lastUpdate } as never)),
  };
}

export function memoryStorage(): PlatformStorage & { map: Map<string, string> } {
  const map = new Map<string, string>();
  return {
    map,
    read: async (key) => map.get(key) ?? null,
    write: async (key, text) => {
      map.set(key, text);
      return true;
    },
    remove: async (key) => void map.delete(key),
  };
}

/** A platform over `storage`; `storedElsewhere` plays another window's write being heard. */
export function standInPlatform(
  storage = memoryStorage(),
): Platform & { storedElsewhere(key: string | null): void } {
  const listeners = new Set<(key: string | null) => void>();
  return {
    kind: 'web',
    storage,
    locales: () => ['en-US'],
    channel: async () => 'web',
    onStorageChange(listener: (key: string | null) => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    storedElsewhere(key: string | null) {
      for (const listener of listeners) listener(key);
    },
  } as unknown as Platform & { storedElsewhere(key: string | null): void };
}

export class StandInVisibility implements Visibility {
  #listeners = new Set<() => void>();
  constructor(public shown = true) {}
  visible = () => this.shown;
  onChange(listener: () => void) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }
  set(shown: boolean) {
    this.shown = shown;
    for (const listener of [...this.#listeners]) listener();
  }
}

/** A room view that records its commands; `draws` says whether it logs `rendered` on its own. */
export interface StandInView extends RoomView {
  options: RoomViewOptions;
  calls: [string, ...unknown[]][];
  render(): void;
}

export function standInViews(draws = true) {
  const views: StandInView[] = [];
  const create = (options: RoomViewOptions): RoomView => {
    const calls: [string, ...unknown[]][] = [];
    const record =
      (name: string) =>
      (...args: unknown[]) => {
        calls.push([name, ...args]);
      };
    let env: Environment = structuredClone(options.env);
    const view = {
      options,
      calls,
      render: () => options.log.log({ kind: 'rendered' }),
      env: () => env,
      setLight: (id: string, on: boolean) => {
        calls.push(['setLight', id, on]);
        env = { ...env, lights: { ...env.lights, [id]: on } };
      },
      setSwitch: record('setSwitch'),
      watchHome: (watcher: (atHome: boolean) => void) => {
        calls.push(['watchHome']);
        watcher(true);
      },
      setClock: record('setClock'),
      setSeason: record('setSeason'),
      setWeather: record('setWeather'),
      setOptics: record('setOptics'),
      focused: () => null,
      unfocus: record('unfocus'),
      walkHome: record('walkHome'),
      resetPlace: record('resetPlace'),
      request: record('request'),
      catStatus: () => null,
      now: () => STAND_IN_NOW,
      calendar: () => STAND_IN_NOW,
      stage: () => 'day',
      weather: () => ({ ...STAND_IN_WEATHER, wind: { ...STAND_IN_WEATHER.wind } }),
      dispose: record('dispose'),
    } as unknown as StandInView;
    views.push(view);
    if (draws) setTimeout(() => view.render(), 16);
    return view;
  };
  return { views, create: vi.fn(create) };
}

export function standInFacts(clicks: Record<string, Partial<ClickTargets>> = {}): BundleFacts {
  return {
    room: (id) => ({ lights: id === 'nook' ? ['desk', 'floor'] : [], labels: {}, fov: 60 }),
    world: () => ({ seasons: ['summer'], seasonLabels: {}, presets: {}, presetLabels: {} }),
    routines: () => [],
    clickTargets: (_room, object) => ({ light: null, switch: null, ...clicks[object] }),
    presetClock: () => null,
  };
}

/** Everything a game needs, as stand-ins; a test overrides what it is about. */
export function standInDeps(overrides: Partial<GameDeps> = {}): GameDeps & {
  log: SignalLog;
  report: ReturnType<typeof vi.fn>;
} {
  const content = standInContent([{ bundle: standInBundle(), source: 'bundle' }]);
  return {
    log: new SignalLog(),
    messages: new Messages(),
    report: vi.fn(),
    loadPlatform: async () => standInPlatform(),
    loadContent: async () => content,
    createRoomView: standInViews().create,
    facts: () => standInFacts(),
    visibility: new StandInVisibility(),
    overlay: null,
    automation: false,
    storeIds: {},
    settle: () => Promise.resolve(),
    ...overrides,
  } as GameDeps & { log: SignalLog; report: ReturnType<typeof vi.fn> };
}

/** The kinds (and boot phases) of the signals logged so far. */
export function signalTrail(log: SignalLog): string[] {
  return log
    .since(0)
    .map(({ signal }) => (signal.kind === 'boot' ? `boot ${String(signal.phase)}` : signal.kind));
}
