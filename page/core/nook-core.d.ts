// Hand-written types of the core's JavaScript bindings (core/web). Records cross as JSON text,
// bytes as one Uint8Array copy. Every method may throw a core failure (see CoreFailure).

/** Steps through loading a bundle; the page supplies each step's file bytes. */
export interface BundleLoader {
  /** JSON text of {path, sha256}[]: the files the current step needs. */
  pending(): string;
  /** JSON text of {path, sha256}[]: every manifest file, in the order the steps likely read them. */
  readingOrder(): string;
  /** Gives the bytes of pending()[index]. */
  provide(index: number, bytes: Uint8Array): void;
  /** Runs the current step; throws its failure. */
  advance(): void;
  /** True once every step has run. */
  done(): boolean;
  /** The loaded bundle, once done(). */
  take(): Bundle;
  delete(): void;
}

export interface Bundle {
  /** JSON text of BundleSummary. */
  summary(): string;
  /** JSON text of the message trees by locale tag, as the locale files hold them. */
  messages(): string;
  /** The locale tag among the bundle's for the preferred tags (JSON text of a list), else en-US. */
  locale(preferred: string): string;
  /** Frees the decoded textures once they are on the GPU. */
  releaseTextures(): void;
  /** The default settings record as JSON text, keys in stored order. */
  defaultSettings(): string;
  /** Stored settings text (null when there is none) → the checked record as JSON text; locked
   * switches are not yet forced. */
  readSettings(stored: string | null): string;
  /** Settings JSON text → the record with every locked switch at its room file's value. */
  forceLockedSwitches(settings: string): string;
  /**
   * What a window writes when its settings went from `before` to `after` (JSON texts) while
   * another window may have stored since: the stored record as read with each key this window
   * changed (each lamp and switch alone) over it; `after` itself when nothing usable is stored.
   */
  mergeSettings(before: string, after: string, stored: string | null): string;
  /** A new saved game for the start room as JSON text. */
  newSavedGame(): string;
  /** Stored saved-game text (null when there is none) → the record to use, unknown fields kept. */
  readSavedGame(stored: string | null): string;
  /**
   * The same for the saved game: the stored record, when reading accepts it, with the fields this
   * window changed and the flags and items it added or removed; else `after` itself.
   */
  mergeSavedGame(before: string, after: string, stored: string | null): string;
  /**
   * Runs a room's scripts for a trigger (JSON text of ScriptTrigger) against a saved game (JSON
   * text); the JSON text of ScriptRun. The given saved game is never changed.
   */
  runScripts(room: string, trigger: string, saved: string): string;
  /** JSON text of `{ lights: string[], labels, fov: number }` for a room (labels: light id → text,
   * for lights with one), or "null" when it is missing. */
  roomFacts(room: string): string;
  /** JSON text of `{ seasons, seasonLabels, presets, presetLabels }` (presets: name → weather
   * record, in key order; labels only for those with one). */
  worldFacts(): string;
  /** JSON: the cat's routine names when the room is the cat's, else []. */
  routines(room: string): string;
  /** JSON text of `{ light: string | null, switch: string | null }`: what clicking the object operates. */
  clickTargets(room: string, object: string): string;
  /** The instant (ms since the epoch) the clock shows for a time preset today; null for `now`. */
  presetClock(preset: string, nowMs: number): number | null;
  delete(): void;
}

export type ScriptTrigger = { on: 'enter' } | { on: 'click'; target: string };

/** A localisable text: plain, or by locale tag (always with `en-US`). */
export type LocalisableText = string | Record<string, string>;

export type ScriptEvent = { kind: 'say'; text: LocalisableText } | { kind: 'goto'; room: string };

export interface ScriptRun {
  /** The saved game after the scripts; a SavedGame record. */
  saved: { version: 1; room: string; flags: string[]; items: string[]; [field: string]: unknown };
  events: ScriptEvent[];
}

export interface BundleSummary {
  version: string;
  createdAt: string;
  files: number;
  textures: number;
  /** Room ids. */
  rooms: string[];
  /** Locale tags. */
  locales: string[];
}

/** `answer`: the content server's answer to content/latest; `locale`: a locale file. */
export type RecordKind = 'manifest' | 'game' | 'palette' | 'answer' | 'locale';

/** How one manifest stands to another. */
export interface ManifestComparison {
  /** The same (path, sha256) at every position of the file lists. */
  sameFiles: boolean;
  /** The first has a greater version, or the same version and a later creation time. */
  newer: boolean;
}

export interface NookCore {
  /** Throws when the manifest is invalid. */
  BundleLoader: new (manifestText: string) => BundleLoader;
  /** The validated record as JSON text; throws its validation failure. */
  checkRecord(kind: RecordKind, jsonText: string): string;
  /** JSON text of ManifestComparison of a to b (manifests as JSON text); throws for an invalid one. */
  compareManifests(a: string, b: string): string;
}

/**
 * What the core throws: an Error with the system's own message (for validation failures the
 * JSON text of a list of issues) and, when a bundle file failed, the file's bundle path.
 */
export interface CoreFailure extends Error {
  file?: string;
}

export interface NookCoreOptions {
  locateFile?: (file: string) => string;
}

export type NookCoreFactory = (options?: NookCoreOptions) => Promise<NookCore>;
