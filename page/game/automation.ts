// The automation interface: a small scripting surface on the page's global scope, put there only
// when the page is driven by automation (the browser's web-driver flag). It reads the game's
// state, follows the signal log, and steers whatever room view is current, so it keeps working
// across room changes and start-up retries.
import type { BootState } from './boot-state';
import type { CatState, Environment, Point, RoomView, Wind, WeatherOverride } from './room-view';
import type { SavedGame } from './saved-game-store';
import type { WeatherRecord } from './settings-store';
import type { LogEntry, Signal, SignalLog } from './signal-log';

/** What the interface reads the game through. */
export interface AutomationSource {
  readonly log: SignalLog;
  readonly boot: BootState;
  readonly said: string;
  readonly view: RoomView | null;
  readonly savedGame: SavedGame | null;
}

export interface AutomationState {
  phase: BootState['phase'];
  source: 'bundle' | 'cache' | null;
  version: string | null;
  said: string;
  save: SavedGame | null;
  env: Environment | null;
  yaw: number;
  yawTarget: number;
  pitch: number;
  pitchTarget: number;
  maxPitch: number;
  eye: Point;
  screen: Point;
  focal: number;
  season: string | null;
  wind: Wind | null;
  weather: WeatherRecord | null;
  timeScale: number;
  cat: CatState | null;
}

/** The global object automation drives the game with. */
export interface Automation {
  state(): AutomationState;
  seq(): number;
  since(seq: number): LogEntry[];
  next(kind: string, fields?: Record<string, unknown>, after?: number): Promise<Signal>;
  setLamp(on: boolean): void;
  focus(key: string): void;
  setLight(id: string, on: boolean): void;
  setEye(eye: Point): void;
  walkTo(point: Point): void;
  setSeason(name: string | null): void;
  setWind(wind: Partial<Wind>): void;
  setWeather(weather: WeatherOverride | null): void;
  placeCat(place: string, activity: string): void;
  setTimeScale(factor: number): void;
  resetCat(seed: number): void;
  request(routine: string): void;
  advance(seconds: number): void;
  advanceUntil(kind: string, fields: Record<string, unknown>, seconds: number): Signal;
  showCat(on: boolean): void;
  pointOf(id: string): { x: number; y: number } | null;
  pixels(): string;
  /** Degrees. */
  look(yaw: number, pitch: number): void;
  /** Anything a date can be made from, or null for the real time. */
  setClock(value: string | number | Date | null): void;
  freezeCat(on: boolean): void;
}

export const AUTOMATION_GLOBAL = 'nook';

const RADIANS_PER_DEGREE = Math.PI / 180;

export function automationState({
  boot,
  said,
  view,
  savedGame,
}: AutomationSource): AutomationState {
  const ready = boot.phase === 'ready';
  return {
    phase: boot.phase,
    source: ready ? boot.source : null,
    version: ready ? boot.loaded.manifest.version : null,
    said,
    save: savedGame ? structuredClone(savedGame) : null,
    env: view?.env() ?? null,
    yaw: view?.yaw() ?? 0,
    yawTarget: view?.yawTarget() ?? 0,
    pitch: view?.pitch() ?? 0,
    pitchTarget: view?.pitchTarget() ?? 0,
    maxPitch: view?.maxPitch ?? 0,
    eye: view?.eye() ?? [0, 0],
    screen: view?.screen() ?? [0, 0],
    focal: view?.focal() ?? 0,
    season: view?.season() ?? null,
    wind: view?.wind() ?? null,
    weather: view?.weather() ?? null,
    timeScale: view?.timeScale() ?? 1,
    cat: view?.cat() ?? null,
  };
}

// A driver may pass anything; the room view's commands take a point as two numbers, and refuse
// numbers that are not finite themselves.
function pointArgument(value: unknown, command: string): Point {
  if (!Array.isArray(value) || value.length !== 2) {
    throw new Error(
      `${command} needs a point [x, z], not ${JSON.stringify(value) ?? typeof value}`,
    );
  }
  return [Number(value[0]), Number(value[1])];
}

export function createAutomation(source: AutomationSource): Automation {
  const view = (): RoomView => {
    const current = source.view;
    if (!current) throw new Error('the game is not running yet');
    return current;
  };
  return {
    state: () => automationState(source),
    seq: () => source.log.current,
    since: (seq) => source.log.since(seq),
    next: (kind, fields = {}, after) => source.log.waitFor(kind, fields, after),
    setLamp: (on) => view().setLight('desk', on),
    focus: (key) => view().focus(key),
    setLight: (id, on) => view().setLight(id, on),
    setEye: (eye) => view().setEye(pointArgument(eye, 'setEye')),
    walkTo: (point) => view().walkTo(pointArgument(point, 'walkTo')),
    setSeason: (name) => view().setSeason(name),
    setWind: (wind) => view().setWind(wind),
    setWeather: (weather) => view().setWeather(weather),
    placeCat: (place, activity) => view().placeCat(place, activity),
    setTimeScale: (factor) => view().setTimeScale(factor),
    resetCat: (seed) => view().resetCat(seed),
    request: (routine) => view().request(routine),
    advance: (seconds) => view().advance(seconds),
    advanceUntil: (kind, fields, seconds) => view().advanceUntil(kind, fields, seconds),
    showCat: (on) => view().showCat(on),
    pointOf: (id) => view().pointOf(id),
    pixels: () => view().pixels(),
    look: (yaw, pitch) =>
      view().look(Number(yaw) * RADIANS_PER_DEGREE, Number(pitch) * RADIANS_PER_DEGREE),
    setClock: (value) => {
      const target = view();
      if (value === null || value === undefined) return target.setClock(null);
      const time = new Date(value).getTime();
      if (Number.isNaN(time)) throw new Error(`${String(value)} is not a date`);
      target.setClock(time);
    },
    freezeCat: (on) => view().pause(on),
  };
}

/** Puts the interface on `target` as `nook`; returns what takes it off again. */
export function installAutomation(target: object, source: AutomationSource): () => void {
  const scope = target as Record<string, unknown>;
  const automation = createAutomation(source);
  scope[AUTOMATION_GLOBAL] = automation;
  return () => {
    if (scope[AUTOMATION_GLOBAL] === automation) delete scope[AUTOMATION_GLOBAL];
  };
}
