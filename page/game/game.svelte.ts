// The game view's state and the start-up sequence: the bridge, content start-up, the locale
// texts, the saved game and the settings, the room view for the saved room, its entry scripts
// and the wait for its first frame; then, while running, room entries, room scripts, clicks on
// lamps and switches, the say line and applying the settings to the room view.
//
// Sections: the game, start-up, rooms, scripts and clicks, settings, teardown (the boot state is
// in boot-state.ts).
import { tick } from 'svelte';
import type { StoreIds } from '../config';
import type { LocalisableText, ScriptRun, ScriptTrigger } from '../core/nook-core';
import type { CandidateSource } from '../content/candidates';
import type { TryStart } from '../content/content-start';
import type { LoadedBundle } from '../content/load-bundle';
import type { Manifest } from '../content/manifest';
import type { Messages } from '../content/messages';
import type { Platform, PlatformStorage } from '../platform/bridge';
import { storeLink } from '../platform/store-links';
import { markStep } from '../startup-steps';
import type { MusicPlayer } from '../ui/music';
import { installAutomation } from './automation';
import { type BootState, bootSignal } from './boot-state';
import type { BundleFacts } from './bundle-facts';
import { hideOverlayWhenRendered } from './overlay';
import { waitUntilDrawn } from './readiness';
import type { CreateRoomView, Environment, RoomView } from './room-view';
import { readSavedGame, SAVED_GAME_KEY, type SavedGame, SavedGameWrites } from './saved-game-store';
import {
  forceLockedSwitches,
  readSettings,
  SETTINGS_BEFORE_CONTENT,
  SETTINGS_KEY,
  type Settings,
  settingsText,
  type WeatherRecord,
  writeSettings,
} from './settings-store';
import type { Signal, SignalLog } from './signal-log';
import type { Visibility } from './visibility';
import { holdScreenWakeLock } from './wake-lock';

/** The wait before the one automatic retry of a failed start. */
export const RETRY_DELAY_MS = 1500;
/** How long a line said by a script stays. */
export const SAY_MS = 3500;
/** How many room changes a chain of `enter` scripts may make. */
export const MAX_SCRIPT_DEPTH = 8;

// ---------------------------------------------------------------------------------------------
// The game

/** Content start-up as the game view uses it. */
export interface GameContent {
  start(tryStart: TryStart): Promise<{ bundle: LoadedBundle; source: CandidateSource }>;
  /** The background update's result: its staged manifest, or null. */
  lastUpdate(): Promise<Manifest | null>;
}

export interface GameDeps {
  log: SignalLog;
  messages: Messages;
  report(what: string, error: unknown): void;
  loadPlatform(): Promise<Platform>;
  /** Content start-up for the platform; may fail (the core did not load) and is asked again. */
  loadContent(platform: Platform): Promise<GameContent>;
  createRoomView: CreateRoomView;
  facts(bundle: LoadedBundle): BundleFacts;
  visibility: Visibility;
  /** The boot overlay of the page, when it has one. */
  overlay: HTMLElement | null;
  /** Whether the page is driven by automation. */
  automation: boolean;
  storeIds: Partial<StoreIds>;
  /** The real time, ms since the epoch. */
  now?(): number;
  /** Resolves once the view has updated its page elements. */
  settle?(): Promise<void>;
  /** The music player for the game view's life; none plays without it. */
  music?(): MusicPlayer;
}

type ToggleGroup = 'lights' | 'switches';

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class Game {
  boot = $state.raw<BootState>({ phase: 'checking' });
  settings = $state.raw<Settings>(SETTINGS_BEFORE_CONTENT);
  roomId = $state<string | null>(null);
  /** The current room's light ids, in file order. */
  lightIds = $state.raw<string[]>([]);
  /** Light id → label, for the current room's lights whose room-file entry has one. */
  lightLabels = $state.raw<Record<string, LocalisableText>>({});
  /** The current room's own field of view, degrees. */
  defaultFov = $state(0);
  /** The line a script said last; empty when nothing is said. */
  said = $state('');
  atHome = $state(true);
  routines = $state.raw<string[]>([]);
  seasons = $state.raw<string[]>([]);
  seasonLabels = $state.raw<Record<string, LocalisableText>>({});
  presets = $state.raw<Record<string, WeatherRecord>>({});
  presetLabels = $state.raw<Record<string, LocalisableText>>({});
  /** The weather the room view last showed while the weather setting was `live`. */
  liveWeather = $state.raw<WeatherRecord | null>(null);
  /** Whether the failure panel belongs inside the boot overlay. */
  overlayPresent = $state(false);
  storeLink = $state('');

  readonly ready = $derived(this.boot.phase === 'ready');
  readonly version = $derived(
    this.boot.phase === 'ready' ? this.boot.loaded.manifest.version : null,
  );

  /** The canvas, once the view shows it; the room view draws on it. */
  canvas = $state.raw<HTMLCanvasElement | null>(null);

  readonly log: SignalLog;
  readonly #deps: GameDeps;
  #platform: Platform | null = null;
  #bundle: LoadedBundle | null = null;
  #facts: BundleFacts | null = null;
  #saved: SavedGame | null = null;
  #view: RoomView | null = null;
  #sayTimer: ReturnType<typeof setTimeout> | undefined;
  #settingsWrites: Promise<void> = Promise.resolve();
  #settingsPending = 0;
  /** The settings as this window last read or wrote them, or took them in from the store; what
   * `settings` holds beyond that is this window's change, not yet written. */
  #settingsBase: Settings = SETTINGS_BEFORE_CONTENT;
  readonly #savedWrites = new SavedGameWrites();
  #stopWatchingStorage: () => void = () => {};
  #gone = false;
  /** Called after each successful start-up, once the store link is known. */
  onStarted: (platform: Platform) => void = () => {};
  /** Follows the settings' music volume whenever they are applied. */
  music: { setVolume(volume: number): void } | null = null;

  constructor(deps: GameDeps) {
    this.#deps = deps;
    this.log = deps.log;
  }

  /** The current room view, or none (before start-up, between attempts, after a failure). */
  get view(): RoomView | null {
    return this.#view;
  }

  /** The bridge, once start-up has reached it. */
  get platform(): Platform | null {
    return this.#platform;
  }

  get savedGame(): SavedGame | null {
    return this.#saved;
  }

  /**
   * Starts everything the game view runs while it is on the page and begins start-up; returns
   * what ends it all.
   */
  mount(): () => void {
    const deps = this.#deps;
    const releaseWakeLock = holdScreenWakeLock(deps.visibility);
    const removeAutomation = deps.automation ? installAutomation(globalThis, this) : () => {};
    if (deps.overlay) void hideOverlayWhenRendered(deps.log, deps.overlay);
    void this.start(0);
    return () => {
      this.#gone = true;
      clearTimeout(this.#sayTimer);
      this.#disposeView();
      removeAutomation();
      this.#stopWatchingStorage();
      releaseWakeLock();
    };
  }

  #setBoot(next: BootState): void {
    const signal = bootSignal(this.boot, next);
    this.boot = next;
    if (signal) this.log.log(signal);
  }

  // -------------------------------------------------------------------------------------------
  // Start-up

  /** One start-up attempt; a failed attempt 0 is followed by attempt 1, then the failure panel. */
  async start(attempt: number): Promise<void> {
    const deps = this.#deps;
    this.#setBoot({ phase: 'checking' });
    try {
      this.#platform ??= await deps.loadPlatform();
      const platform = this.#platform;
      const content = await deps.loadContent(platform);
      await content.start((bundle, source) => this.#tryStart(platform, bundle, source));
      this.#afterStart(platform, content);
    } catch (error) {
      deps.report('start-up', error);
      this.#disposeView();
      if (this.#gone) return;
      if (attempt < 1) {
        await delay(RETRY_DELAY_MS);
        if (!this.#gone) await this.start(attempt + 1);
        return;
      }
      deps.overlay?.classList.add('boot-failed');
      this.overlayPresent = deps.overlay?.isConnected ?? false;
      this.#setBoot({ phase: 'failed' });
    }
  }

  /** "Try again" on the failure panel: a fresh start from attempt 0. */
  retry(): void {
    if (this.boot.phase !== 'failed') return;
    this.#deps.overlay?.classList.remove('boot-failed');
    void this.start(0);
  }

  // Starting with one content candidate; content start-up tries the next when this fails.
  async #tryStart(platform: Platform, bundle: LoadedBundle, source: CandidateSource) {
    const deps = this.#deps;
    try {
      const facts = deps.facts(bundle);
      this.#bundle = bundle;
      this.#facts = facts;
      deps.messages.install(bundle.messageTrees(), bundle.locale(platform.locales()));
      this.#saved = await readSavedGame(platform.storage, bundle.core);
      this.#savedWrites.startFrom(this.#saved);
      markStep('saved game read');
      const world = facts.world();
      this.seasons = world.seasons;
      this.seasonLabels = world.seasonLabels;
      this.presets = world.presets;
      this.presetLabels = world.presetLabels;
      this.settings = forceLockedSwitches(
        bundle.core,
        await readSettings(platform.storage, bundle.core),
      );
      this.#settingsBase = this.settings;
      markStep('settings read');
      this.#setBoot({ phase: 'ready', loaded: bundle, source });
      await (deps.settle ?? tick)();
      markStep('page elements updated');
      if (this.#gone) throw new Error('the game view went away');
      const mark = this.log.current;
      this.enterRoom(this.#saved.room);
      await this.runScripts({ on: 'enter' });
      await waitUntilDrawn(this.log, mark, deps.visibility);
    } catch (error) {
      // The bundle is released when this fails: nothing may hold on to it.
      this.#disposeView();
      this.#bundle = null;
      this.#facts = null;
      throw error;
    }
  }

  // Nothing here holds up the game: each part settles on its own.
  #afterStart(platform: Platform, content: GameContent): void {
    const deps = this.#deps;
    this.#stopWatchingStorage();
    this.#stopWatchingStorage = platform.onStorageChange((key) => {
      this.#storedElsewhere(platform.storage, key).catch((error: unknown) =>
        deps.report('reading what another window stored', error),
      );
    });
    void content.lastUpdate().then((staged) => {
      this.log.log({ kind: 'update', version: staged?.version ?? null });
    });
    platform
      .channel()
      .then(
        (channel) => {
          this.storeLink = storeLink(channel, deps.storeIds);
        },
        (error: unknown) => deps.report('reading the distribution channel', error),
      )
      .then(() => this.onStarted(platform));
  }

  // -------------------------------------------------------------------------------------------
  // Rooms

  /** Builds the room view for `room`; does nothing for a room the bundle lacks. */
  enterRoom(room: string): void {
    const deps = this.#deps;
    const bundle = this.#bundle;
    const facts = this.#facts;
    const canvas = this.canvas;
    if (!bundle || !facts || !canvas) return;
    const found = facts.room(room);
    if (!found) return;

    this.roomId = room;
    this.lightIds = found.lights;
    this.lightLabels = found.labels;
    this.defaultFov = found.fov;
    this.#disposeView();

    // A room without switches has an empty map in the settings; its environment has none.
    const switches = this.settings.switches[room];
    const env: Environment = {
      time: 'night',
      lights: { ...this.settings.lights[room] },
      ...(switches && Object.keys(switches).length > 0 ? { switches: { ...switches } } : {}),
    };
    const view = deps.createRoomView({
      canvas,
      bundle,
      room,
      env,
      onClick: (target) => this.objectClicked(target),
      log: this.log,
      report: deps.report,
      visibility: deps.visibility,
      readable: deps.automation,
      presentChangesOnly: this.#platform?.kind === 'native',
    });
    this.#view = view;
    this.applySettings();
    view.watchHome((atHome) => {
      this.atHome = atHome;
    });
    this.routines = facts.routines(room);
  }

  #disposeView(): void {
    const view = this.#view;
    this.#view = null;
    if (!view) return;
    try {
      view.dispose();
    } catch (error) {
      this.#deps.report('disposing the room view', error);
    }
  }

  // -------------------------------------------------------------------------------------------
  // Scripts and clicks

  /**
   * Runs the current room's scripts for a trigger against the saved game, shows what they say,
   * follows a room change (with that room's `enter` scripts, to a limited depth) and writes the
   * saved game, even when no script matched.
   */
  async runScripts(trigger: ScriptTrigger, depth = 0): Promise<void> {
    const bundle = this.#bundle;
    const saved = this.#saved;
    const platform = this.#platform;
    if (!bundle || !saved || !platform || !bundle.summary.rooms.includes(saved.room)) return;
    const run = JSON.parse(
      bundle.core.runScripts(saved.room, JSON.stringify(trigger), JSON.stringify(saved)),
    ) as ScriptRun;
    const next = run.saved as SavedGame;
    this.#saved = next;
    for (const event of run.events) {
      if (event.kind === 'say') this.say(this.#deps.messages.localise(event.text));
    }
    const moved = next.room !== saved.room;
    if (moved) this.enterRoom(next.room);
    const written = await this.#savedWrites.write(platform.storage, bundle.core, next, this.log);
    // What another window stored since comes back with the write; the room stays this window's.
    if (written && this.#saved === next) {
      this.#saved = { ...written, room: next.room };
      this.#savedWrites.startFrom(this.#saved);
    }
    if (moved && depth < MAX_SCRIPT_DEPTH) await this.runScripts({ on: 'enter' }, depth + 1);
  }

  /** A double tap or click on an object: its lamp, then its switch, then the click scripts. */
  objectClicked(target: string): void {
    const facts = this.#facts;
    const room = this.roomId;
    if (facts && room) {
      const operated = facts.clickTargets(room, target);
      if (operated.light) this.toggle('lights', operated.light);
      if (operated.switch) this.toggle('switches', operated.switch);
    }
    this.runScripts({ on: 'click', target }).catch((error: unknown) =>
      this.#deps.report('room scripts', error),
    );
  }

  /** Turns a lamp or switch of the current room over (absent counts as off) and keeps it. */
  toggle(group: ToggleGroup, id: string): void {
    const room = this.roomId;
    if (!room) return;
    const stored = this.settings[group][room] ?? {};
    const on = !(stored[id] ?? false);
    this.settings = {
      ...this.settings,
      [group]: { ...this.settings[group], [room]: { ...stored, [id]: on } },
    };
    if (group === 'lights') this.#view?.setLight(id, on);
    else this.#view?.setSwitch(id, on);
    void this.saveSettings();
  }

  /** Shows a line for a while and logs it. */
  say(text: string): void {
    this.said = text;
    this.log.log({ kind: 'say', text });
    clearTimeout(this.#sayTimer);
    this.#sayTimer = setTimeout(() => {
      this.said = '';
    }, SAY_MS);
  }

  // -------------------------------------------------------------------------------------------
  // Settings

  /**
   * Writes the settings record: what is stored now with this window's change since its last
   * write over it. Writes go out one after another, so that a later record can never be
   * overtaken by an earlier one.
   */
  saveSettings(): Promise<void> {
    const platform = this.#platform;
    const bundle = this.#bundle;
    if (!platform || !bundle) return this.#settingsWrites;
    const after = this.settings;
    this.#settingsPending += 1;
    this.#settingsWrites = this.#settingsWrites
      .then(async () => {
        // From the last record written, so that the change of a write that failed goes too.
        const written = await writeSettings(
          platform.storage,
          bundle.core,
          this.#settingsBase,
          after,
        );
        if (!written) return;
        this.#settingsBase = after;
        // Another window's changes came back with the write: show them too.
        if (this.settings === after) this.#takeSettings(written);
      })
      .catch((error: unknown) => this.#deps.report('writing the settings', error))
      .finally(() => {
        this.#settingsPending -= 1;
      });
    return this.#settingsWrites;
  }

  /** Another window stored something: take it in, under this window's unwritten changes. */
  async #storedElsewhere(storage: PlatformStorage, key: string | null): Promise<void> {
    const bundle = this.#bundle;
    if (!bundle || this.boot.phase !== 'ready') return;
    // A write of this window's own brings the other's changes back with it.
    if ((key === null || key === SETTINGS_KEY) && this.#settingsPending === 0) {
      const stored = await storage.read(SETTINGS_KEY);
      if (stored !== null && this.#settingsPending === 0 && this.#bundle === bundle) {
        const base = this.#settingsBase;
        const mine = this.settings;
        const merge = (before: Settings, after: Settings) =>
          JSON.parse(
            bundle.core.mergeSettings(settingsText(before), settingsText(after), stored),
          ) as Settings;
        this.#takeSettings(merge(base, mine), merge(mine, mine));
      }
    }
    if ((key === null || key === SAVED_GAME_KEY) && !this.#savedWrites.pending) {
      const stored = await storage.read(SAVED_GAME_KEY);
      const saved = this.#saved;
      const base = this.#savedWrites.base;
      if (
        stored !== null &&
        saved &&
        base &&
        !this.#savedWrites.pending &&
        this.#bundle === bundle
      ) {
        // The room stays this window's, as in its own writes.
        const merge = (before: SavedGame, after: SavedGame): SavedGame => ({
          ...(JSON.parse(
            bundle.core.mergeSavedGame(JSON.stringify(before), JSON.stringify(after), stored),
          ) as SavedGame),
          room: saved.room,
        });
        this.#saved = merge(base, saved);
        this.#savedWrites.startFrom(merge(saved, saved));
      }
    }
  }

  /**
   * Takes a record that holds another window's changes (locked switches are forced here) and
   * shows what differs: lamps and switches of the current room, then the other settings.
   * `base` is what this window now knows to be stored, the record itself when that is all.
   */
  #takeSettings(record: Settings, base: Settings = record): void {
    const bundle = this.#bundle;
    if (!bundle) return;
    const next = forceLockedSwitches(bundle.core, record);
    this.#settingsBase = base === record ? next : forceLockedSwitches(bundle.core, base);
    const previous = this.settings;
    if (settingsText(previous) === settingsText(next)) return;
    this.settings = next;
    const room = this.roomId;
    const view = this.#view;
    if (room && view) {
      for (const [id, on] of Object.entries(next.lights[room] ?? {})) {
        if (previous.lights[room]?.[id] !== on) view.setLight(id, on);
      }
      for (const [id, on] of Object.entries(next.switches[room] ?? {})) {
        if (previous.switches[room]?.[id] !== on) view.setSwitch(id, on);
      }
    }
    this.applySettings();
  }

  /**
   * The weather the settings ask for: the custom one, else the live snapshot while live, else
   * the named preset; null when none applies and the room view's own weather stands.
   */
  effectiveWeather(): WeatherRecord | null {
    const { custom, weather } = this.settings;
    if (custom) return custom;
    if (weather === 'live') return this.liveWeather;
    return Object.hasOwn(this.presets, weather) ? this.presets[weather]! : null;
  }

  applyClock(): void {
    const view = this.#view;
    const facts = this.#facts;
    const room = this.roomId;
    if (!view || !facts || !room) return;
    view.setClock(facts.presetClock(room, this.settings.time, (this.#deps.now ?? Date.now)()));
  }

  applySeason(): void {
    const { season } = this.settings;
    this.#view?.setSeason(season === 'now' ? null : season);
  }

  applyWeather(): void {
    const weather = this.settings.weather === 'live' ? null : this.effectiveWeather();
    this.#view?.setWeather(weather ? structuredClone(weather) : null);
  }

  applyOptics(): void {
    const { fov, turn, smooth, centred } = this.settings;
    this.#view?.setOptics({ fov, turn, smooth, centred });
  }

  applySettings(): void {
    this.music?.setVolume(this.settings.music);
    this.applyClock();
    this.applySeason();
    this.applyWeather();
    this.applyOptics();
  }
}
