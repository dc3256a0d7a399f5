// Hand-written types of the core's room view binding (core/web/bind_room_view.cpp). Records
// cross as JSON text; every command may throw a core failure with the system's message, and
// every command fails with "the room view is disposed" after dispose(). The only call the page
// makes per display frame is the function frameCall() gives.

import type { Bundle } from './nook-core';

/** What the room view reports through. */
export interface CoreRoomViewOptions {
  /** Each signal as the JSON text of { kind, ...fields }. */
  onSignal(json: string): void;
  /** The first error of a frame step or drawing, once per room view. */
  onError(message: string): void;
  /** A double tap that resolved to an object id or look-closer view key. */
  onClick(target: string): void;
  /** Keep the drawing buffer readable after drawing (automation and tests read pixels). */
  preserveDrawingBuffer: boolean;
  /** Present a frame that keeps pixels only when a pixel of it changed (read back to know). */
  presentChangesOnly: boolean;
}

/** JSON text of the sizing that resize() applied. */
export interface CoreSizing {
  /** The canvas's CSS size in page pixels. */
  canvasWidth: number;
  canvasHeight: number;
  /** The internal image (and drawing buffer) in pixels. */
  width: number;
  height: number;
}

export interface CoreRoomView {
  /** A function of the requestAnimationFrame timestamp (ms) that runs one display frame: the
   * step, then the drawing; the first error of either goes to onError once and the next frame
   * carries on. Calling it allocates nothing; once the view is deleted it does nothing. */
  frameCall(): (timestamp: number) => void;
  /** The stage (the canvas's parent) in page pixels: sizes the drawing buffer and the canvas's
   * CSS size and draws; JSON text of CoreSizing, or null when a side is 0. */
  resize(stageWidth: number, stageHeight: number): string | null;
  /** JSON text of the environment record { time, lights, switches? }. */
  env(): string;
  setLight(id: string, on: boolean): void;
  setSwitch(id: string, on: boolean): void;
  setEye(x: number, z: number): void;
  eye(): [number, number];
  resetPlace(): void;
  /** Radians: cancels walking and sets the view's targets (the pitch clamped). */
  look(yaw: number, pitch: number): void;
  /** Starts the look-closer view of that key (nothing for an unknown one). */
  focus(key: string): void;
  unfocus(): void;
  /** The look-closer view held (not one being left), or null. */
  focused(): string | null;
  /** Input events as the canvas and the window get them: page pixels, the canvas's page
   * rectangle, and the events' time stamps in ms (the display frames' clock). A press answers
   * whether the canvas should capture the pointer. */
  pointerDown(id: number, type: string, x: number, y: number, time: number): boolean;
  pointerMove(
    id: number,
    x: number,
    y: number,
    left: number,
    top: number,
    width: number,
    height: number,
  ): void;
  pointerUp(
    id: number,
    x: number,
    y: number,
    left: number,
    top: number,
    width: number,
    height: number,
    time: number,
  ): void;
  pointerCancel(id: number): void;
  wheel(deltaY: number): void;
  keyDown(): void;
  /** Walks to [x, z] without turning to face forward at the end (standing up first when seated). */
  walkTo(x: number, z: number): void;
  /** Drops the zoom, walks home and turns to face forward. */
  walkHome(): void;
  /** Called at the next drawing, then whenever the at-home value changes. */
  watchHome(watcher: (atHome: boolean) => void): void;
  /** JSON text of { fov: number | null, turn, smooth, centred }. */
  setOptics(optics: string): void;
  /** A clock override in ms since the epoch, or null for the real time. */
  setClock(clock: number | null): void;
  setSeason(name: string | null): void;
  season(): string | null;
  /** JSON text of { speed?, from? }, merged into the current wind. */
  setWind(wind: string): void;
  /** JSON text of { speed, from }. */
  wind(): string;
  /** JSON text of a (partial) weather record merged into the current one, or null to drop the
   * override. */
  setWeather(weather: string | null): void;
  /** JSON text of the current weather record. */
  weather(): string;
  /** Ms since the epoch. */
  now(): number;
  calendar(): number;
  stage(): string;
  /** Freezes (true) or resumes the cat, the falling leaves, the rain or snow and the clouds'
   * drift; freezing also clears the leaves and drops and sets the drift back. */
  pause(on: boolean): void;
  setTimeScale(factor: number): void;
  timeScale(): number;
  /** Degrees. */
  yaw(): number;
  pitch(): number;
  yawTarget(): number;
  pitchTarget(): number;
  maxPitch(): number;
  /** The internal image's [width, height]. */
  screen(): [number, number];
  focal(): number;
  advance(seconds: number): void;
  /** JSON text of the cat's { routine, surface, step, activity, pos, heading, energy }, or "null". */
  cat(): string;
  placeCat(place: string, activity: string): void;
  showCat(on: boolean): void;
  /** A new cat in its basket, the shared random source seeded first. */
  resetCat(seed: number): void;
  request(routine: string): void;
  /** JSON text of the first matching cat signal; `fields` is JSON text of an object. */
  advanceUntil(kind: string, fields: string, seconds: number): string;
  /** JSON text of the status line's { doing, where } candidate keys, or "null". */
  catStatus(): string;
  /** The object's innermost visible pixel in normalised device coordinates (y up), or null. */
  locate(id: string): { x: number; y: number } | null;
  /** The same point in the page's viewport coordinates, or null. */
  pointOf(id: string): { x: number; y: number } | null;
  /** Draws, then the canvas as a PNG data URL. */
  pixels(): string;
  /** Draws, then the internal image's RGBA bytes, rows from the top. */
  readPixels(): Uint8Array;
  /** JSON text of { meshes, triangles, draws, redrawn } of the last frame (redrawn: the share of
   * the internal image drawn again). */
  figures(): string;
  /** Releases the scene and the WebGL context. */
  dispose(): void;
  /** Frees the binding's handle (after dispose). */
  delete(): void;
}

/** Fails with "room <id> is missing" for a room the bundle lacks; the environment is the JSON
 * text of { time, lights, switches? }. */
export type CoreRoomViewClass = new (
  bundle: Bundle,
  room: string,
  canvas: HTMLCanvasElement,
  environment: string,
  options: CoreRoomViewOptions,
) => CoreRoomView;
