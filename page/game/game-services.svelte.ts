// What the game view runs beside the room: the tips, the review prompt and the music. They are
// made with the view, started after each successful start-up, and stopped with it.
import type { Platform } from '../platform/bridge';
import type { MusicPlayer } from '../ui/music';
import { ReviewPrompt } from '../ui/review';
import { tipTextKey, Tips } from '../ui/tips.svelte';
import type { Game, GameDeps } from './game.svelte';
import type { Screen } from './screen.svelte';
import type { ScreenHooks } from './sheet-events';

export class GameServices {
  readonly tips: Tips;
  readonly review: ReviewPrompt;
  #music: MusicPlayer | null = null;
  readonly #game: Game;
  readonly #deps: GameDeps;
  #screen: Screen | null = null;

  /** What the settings sheet's music slider and "How it works" do. */
  readonly hooks: ScreenHooks = {
    music: (volume) => this.#music?.setVolume(volume),
    restartTips: () => void this.tips.restart(),
  };

  constructor(game: Game, deps: GameDeps) {
    this.#game = game;
    this.#deps = deps;
    const sheetOpen = () => this.#screen?.open != null;
    this.tips = new Tips({ log: game.log, heldBack: sheetOpen });
    this.review = new ReviewPrompt({
      heldBack: () => sheetOpen() || this.tips.current !== null,
      visible: () => deps.visibility.visible(),
    });
  }

  /** The screen whose sheets hold the tips and the review prompt back. */
  watch(screen: Screen): void {
    this.#screen = screen;
  }

  /** The tip card's text for the current tip; empty when none is shown. */
  tipText(): string {
    const tip = this.tips.current;
    if (!tip || !this.#screen) return '';
    return this.#deps.messages.translate(tipTextKey(tip, this.#screen.pointerKind));
  }

  /** Creates the music player and follows start-ups; returns what stops everything. */
  mount(): () => void {
    const game = this.#game;
    const music = this.#deps.music?.() ?? null;
    this.#music = music;
    game.music = music;
    game.onStarted = (platform: Platform) => {
      const report = (what: string) => (error: unknown) => this.#deps.report(what, error);
      this.review.start(platform).catch(report('the review prompt'));
      this.tips.start(platform.storage).catch(report('the tips'));
    };
    return () => {
      game.onStarted = () => {};
      game.music = null;
      this.review.stop();
      this.tips.stop();
      music?.dispose();
      this.#music = null;
    };
  }
}
