// What the game view does with what its sheets report: each choice changes the settings record,
// the room view and storage as the choice requires.
import { config } from '../config';
import type { Messages } from '../content/messages';
import type { OpticsSettings } from '../ui/optics-choices';
import { type WebsitePage, websitePageUrl } from '../ui/website-pages';
import type { Game } from './game.svelte';
import {
  defaultSettings,
  forceLockedSwitches,
  type Settings,
  type TimePreset,
  type WeatherRecord,
} from './settings-store';

/** How long a share's outcome stays on the settings sheet. */
export const SHARE_RESULT_MS = 2500;

/** What other parts of the page do for the game view's sheets. */
export interface ScreenHooks {
  /** Plays the music at this volume (0 is off). */
  music?(volume: number): void;
  /** "How it works": shows the tips again from the first. */
  restartTips?(): void;
}

export type ShareResult = 'copied' | 'failed' | null;

export class SheetEvents {
  readonly #game: Game;
  readonly #messages: Messages;
  readonly #hooks: ScreenHooks;
  readonly #shown: (result: ShareResult) => void;
  #shareTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    game: Game,
    messages: Messages,
    hooks: ScreenHooks,
    showShareResult: (result: ShareResult) => void,
  ) {
    this.#game = game;
    this.#messages = messages;
    this.#hooks = hooks;
    this.#shown = showShareResult;
  }

  dispose(): void {
    clearTimeout(this.#shareTimer);
  }

  #change(change: Partial<Settings>): void {
    this.#game.settings = { ...this.#game.settings, ...change };
  }

  toggleLight(id: string): void {
    this.#game.toggle('lights', id);
  }

  time(preset: TimePreset): void {
    this.#change({ time: preset });
    this.#game.applyClock();
    void this.#game.saveSettings();
  }

  season(season: string): void {
    this.#change({ season });
    this.#game.applySeason();
    void this.#game.saveSettings();
  }

  preset(weather: string): void {
    this.#change({ weather, custom: null });
    this.#game.applyWeather();
    void this.#game.saveSettings();
  }

  custom(custom: WeatherRecord): void {
    this.#change({ weather: 'custom', custom });
    this.#game.applyWeather();
    void this.#game.saveSettings();
  }

  optics(change: Partial<OpticsSettings>): void {
    this.#change(change);
    this.#game.applyOptics();
    void this.#game.saveSettings();
  }

  /** The slider moving: heard at once, kept only on release. */
  music(volume: number): void {
    this.#change({ music: volume });
    this.#hooks.music?.(volume);
  }

  commitMusic(volume: number): void {
    this.music(volume);
    void this.#game.saveSettings();
  }

  pick(routine: string): void {
    this.#game.view?.request(routine);
  }

  /** Every setting back to the bundle's defaults, shown at once, and the viewer back home. */
  reset(): void {
    const game = this.#game;
    if (game.boot.phase !== 'ready') return;
    const core = game.boot.loaded.core;
    game.settings = forceLockedSwitches(core, defaultSettings(core));
    const view = game.view;
    const room = game.roomId;
    if (view && room) {
      for (const [id, on] of Object.entries(game.settings.lights[room] ?? {}))
        view.setLight(id, on);
      for (const [id, on] of Object.entries(game.settings.switches[room] ?? {}))
        view.setSwitch(id, on);
    }
    game.applySettings();
    this.#hooks.music?.(game.settings.music);
    view?.resetPlace();
    void game.saveSettings();
  }

  tips(): void {
    this.#hooks.restartTips?.();
  }

  rate(): void {
    const link = this.#game.storeLink;
    if (link) void this.#game.platform?.openUrl(link);
  }

  page(page: WebsitePage): void {
    const platform = this.#game.platform;
    if (!platform) return;
    // The browser build serves the website itself, so its pages are on the page's own origin.
    const origin = platform.kind === 'web' ? globalThis.location.origin : config.websiteOrigin;
    void platform.openUrl(websitePageUrl(origin, page));
  }

  async share(): Promise<void> {
    const platform = this.#game.platform;
    if (!platform) return;
    const text = this.#messages.translate('settings.shareText', {
      url: `${config.websiteOrigin}/`,
    });
    const outcome = await platform.share(text);
    clearTimeout(this.#shareTimer);
    if (outcome === 'shared') {
      this.#shown(null);
      return;
    }
    this.#shown(outcome);
    this.#shareTimer = setTimeout(() => this.#shown(null), SHARE_RESULT_MS);
  }
}
