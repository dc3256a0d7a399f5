// What the game view, input and automation ask of a room view: its command surface. The core's
// room view (core/game/room_view) does the work; createRoomView (room-view-core.ts) adapts it.
import type { LoadedBundle } from '../content/load-bundle';
import type { Signal, SignalLog } from './signal-log';
import type { WeatherRecord } from './settings-store';
import type { Visibility } from './visibility';

export type DayStage =
  'night' | 'dawn' | 'sunrise' | 'morning' | 'day' | 'afternoon' | 'sunset' | 'dusk';

/** What the scene draws lamps, switches and face variants from. */
export interface Environment {
  time: DayStage;
  lights: Record<string, boolean>;
  /** Present only when the room view was created with switches. */
  switches?: Record<string, boolean>;
}

export interface Optics {
  /** Degrees; null means the room's `camera.fov`. */
  fov: number | null;
  turn: number;
  smooth: number;
  centred: boolean;
}

export interface Wind {
  speed: number;
  from: number;
}

/** A weather the view lays over the live one; its wind merges field by field. */
export type WeatherOverride = Partial<Omit<WeatherRecord, 'wind'>> & { wind?: Partial<Wind> };

export type Point = [number, number];

/** The cat as automation reads it. */
export interface CatState {
  routine: string | null;
  surface: string | null;
  step: string | null;
  activity: string | null;
  pos: number[];
  heading: number;
  energy: number;
}

/** The cat's status line as candidate locale keys, first existing one wins (messages.catLine). */
export interface CatStatusKeys {
  doing: string[];
  where: string[];
}

export interface RoomView {
  focus(key: string): void;
  unfocus(): void;
  focused(): string | null;
  env(): Environment;
  setLight(id: string, on: boolean): void;
  setSwitch(id: string, on: boolean): void;
  setEye(eye: Point): void;
  /** Called on the next frame, then whenever the at-home value changes. */
  watchHome(watcher: (atHome: boolean) => void): void;
  /** Radians. */
  look(yaw: number, pitch: number): void;
  walkTo(point: Point): void;
  walkHome(): void;
  resetPlace(): void;
  setOptics(optics: Optics): void;
  /** A clock override (ms since the epoch), or null for the real time. */
  setClock(clock: number | null): void;
  setSeason(name: string | null): void;
  season(): string | null;
  setWind(wind: Partial<Wind>): void;
  wind(): Wind;
  setWeather(weather: WeatherOverride | null): void;
  weather(): WeatherRecord;
  /** Ms since the epoch. */
  now(): number;
  calendar(): number;
  stage(): DayStage;
  request(routine: string): void;
  placeCat(place: string, activity: string): void;
  pause(on: boolean): void;
  showCat(on: boolean): void;
  cat(): CatState | null;
  catStatus(): CatStatusKeys | null;
  resetCat(seed: number): void;
  setTimeScale(factor: number): void;
  /** Degrees. */
  yaw(): number;
  pitch(): number;
  yawTarget(): number;
  pitchTarget(): number;
  readonly maxPitch: number;
  eye(): Point;
  /** The internal image's size in pixels. */
  screen(): Point;
  focal(): number;
  timeScale(): number;
  advance(seconds: number): void;
  advanceUntil(kind: string, fields: Record<string, unknown>, seconds: number): Signal;
  pointOf(id: string): { x: number; y: number } | null;
  /** A PNG data URL of the canvas, drawn just before. */
  pixels(): string;
  dispose(): void;
}

export interface RoomViewOptions {
  canvas: HTMLCanvasElement;
  bundle: LoadedBundle;
  room: string;
  env: Environment;
  /** A double tap or click that resolved to an object id or look-closer view key. */
  onClick(target: string): void;
  log: SignalLog;
  report(what: string, error: unknown): void;
  visibility: Visibility;
  /** Keep the last drawn image readable (automation reads pixels). */
  readable: boolean;
  /**
   * Present a frame that keeps pixels only once the GPU has said a pixel changed: one pixel read
   * back per such frame. It pays where the browser's GL runs in the page's own process and each
   * presented frame is copied out (the desktop's web view); where GL runs in another process the
   * read-back's wait costs more than it saves.
   */
  presentChangesOnly: boolean;
}

/** Fails with "room <id> is missing" for a room the bundle lacks. */
export type CreateRoomView = (options: RoomViewOptions) => RoomView;
