// The game view's screen around the room: which sheet is open, the info record refreshed every
// second, whether the layout floats (landscape), and the measured canvas width and bar offset.
import type { Messages } from '../content/messages';
import type { InfoRecord } from '../ui/info-record';
import type { Game } from './game.svelte';
import { DATE_FORMAT, infoRecord, keepSame, liveSnapshot } from './info-refresh';
import type { WeatherRecord } from './settings-store';
import { type ScreenHooks, type ShareResult, SheetEvents } from './sheet-events';

export type SheetName = 'lights' | 'info' | 'world' | 'settings' | 'advanced';
export type PointerKind = 'mouse' | 'touch';

export const INFO_MS = 1000;
/** The least height beside the tool bar a sheet is given: its header and a few controls. */
export const LEAST_SHEET_ROOM = 160;
const LANDSCAPE = '(orientation: landscape)';
const FINE_POINTER = '(hover: hover) and (pointer: fine)';

const query = (media: string) => globalThis.matchMedia?.(media);

export interface ScreenOptions {
  messages: Messages;
  hooks?: ScreenHooks;
  /** The real time, ms since the epoch. */
  now?(): number;
}

export class Screen {
  open = $state<SheetName | null>(null);
  info = $state.raw<InfoRecord | null>(null);
  floating = $state(query(LANDSCAPE)?.matches ?? false);
  shared = $state<ShareResult>(null);
  /** The canvas's on-page width, page pixels. */
  canvasWidth = $state(0);
  /** The stage's bottom less the canvas's bottom, page pixels. */
  barOffset = $state(0);
  /** The tool bar's height, page pixels. */
  barHeight = $state(0);
  /** The stage's bottom and the viewport's height, page pixels from the viewport's top. */
  stageBottom = $state(0);
  viewportHeight = $state(0);
  /** Which words the tips use; fixed for the page's life. */
  readonly pointerKind: PointerKind = query(FINE_POINTER)?.matches ? 'mouse' : 'touch';
  readonly events: SheetEvents;
  /** What the weather controls show while no room view says what the weather is. */
  readonly fallbackWeather: WeatherRecord = {
    cover: 0,
    clouds: 'cumulus',
    precip: 'none',
    intensity: 0,
    fog: 0,
    snowCover: 0,
    wind: { speed: 0, from: 0 },
  };

  readonly #game: Game;
  readonly #messages: Messages;
  readonly #now: () => number;
  #today: string | null = null;

  constructor(game: Game, options: ScreenOptions) {
    this.#game = game;
    this.#messages = options.messages;
    this.#now = options.now ?? Date.now;
    this.events = new SheetEvents(game, options.messages, options.hooks ?? {}, (result) => {
      this.shared = result;
    });
  }

  /** Follows the orientation and refreshes the info; returns what stops both. */
  mount(): () => void {
    const landscape = query(LANDSCAPE);
    const onTurn = () => this.setFloating(landscape?.matches ?? false);
    landscape?.addEventListener('change', onTurn);
    const timer = setInterval(() => this.refresh(), INFO_MS);
    return () => {
      clearInterval(timer);
      landscape?.removeEventListener('change', onTurn);
      this.events.dispose();
    };
  }

  setFloating(floating: boolean): void {
    this.floating = floating;
    // The info sheet exists only for the floating layout; otherwise the card is shown inline.
    if (!floating && this.open === 'info') this.open = null;
  }

  /**
   * Measures the canvas, the stage and the tool bar whenever one of them changes size; returns
   * what stops it.
   */
  measure(stage: HTMLElement, canvas: HTMLElement, bar?: HTMLElement): () => void {
    const update = () => {
      const stageBox = stage.getBoundingClientRect();
      const canvasBox = canvas.getBoundingClientRect();
      this.canvasWidth = canvasBox.width;
      this.barOffset = stageBox.bottom - canvasBox.bottom;
      this.stageBottom = stageBox.bottom;
      this.viewportHeight = document.documentElement.clientHeight;
      if (bar) this.barHeight = bar.offsetHeight;
    };
    const observer = new ResizeObserver(update);
    observer.observe(stage);
    observer.observe(canvas);
    if (bar) observer.observe(bar);
    update();
    return () => observer.disconnect();
  }

  /**
   * How far the say line stands above the stage's bottom: over the room and clear of what covers
   * the stage's bottom (the floating bar, or below the canvas, the stage's empty rest).
   */
  get sayLift(): number {
    return this.floating ? Math.max(this.barOffset, this.barHeight) : this.barOffset;
  }

  /**
   * Where an open sheet may lie, as distances from the viewport's top and bottom, and the least
   * height it takes: on the side of the tool bar with more room, never over it, so that every
   * button of the bar shows whole and stays pressable while the sheet is open. Where neither side
   * leaves a sheet room enough to be of use (a large zoom), it rises from the bottom over the
   * whole bar instead.
   */
  get sheetRoom(): { top: number; bottom: number; least: number } {
    if (this.barHeight === 0) return { top: 0, bottom: 0, least: 0 };
    const barTop = this.stageBottom - (this.floating ? this.barHeight : this.barOffset);
    const barBottom = barTop + this.barHeight;
    const above = barTop;
    const below = this.viewportHeight - barBottom;
    if (Math.max(above, below) < LEAST_SHEET_ROOM)
      return { top: 0, bottom: 0, least: Math.max(0, this.viewportHeight - barTop) };
    return below >= above
      ? { top: Math.max(0, barBottom), bottom: 0, least: 0 }
      : { top: 0, bottom: Math.max(0, below + this.barHeight), least: 0 };
  }

  #leaveCloser(): void {
    const view = this.#game.view;
    if (view && view.focused() !== null) view.unfocus();
  }

  /** A sheet's tool button: opens its sheet, or closes it when it is the open one. */
  toggle(sheet: SheetName): void {
    this.#leaveCloser();
    this.open = this.open === sheet ? null : sheet;
  }

  close(): void {
    this.open = null;
  }

  home(): void {
    this.#leaveCloser();
    this.#game.view?.walkHome();
  }

  /** "How it works" closes the settings sheet for the tips it restarts. */
  restartTips(): void {
    this.open = null;
    this.events.tips();
  }

  /** The info card's record and the live weather snapshot, from the room view as it is now. */
  refresh(): void {
    const game = this.#game;
    const view = game.view;
    if (!view) return;
    const messages = this.#messages;
    // A time preset means that time today: past midnight it moves to the new day.
    const today = messages.formatDate(this.#now(), DATE_FORMAT);
    if (this.#today !== null && today !== this.#today) game.applyClock();
    this.#today = today;
    if (game.settings.weather === 'live') {
      game.liveWeather = keepSame(game.liveWeather, liveSnapshot(view.weather()));
    }
    const cat = view.catStatus();
    const catLine = cat ? messages.catLine(cat.doing, cat.where) : '';
    this.info = keepSame(this.info, infoRecord(view, messages, catLine));
  }
}
