// Hand-written types of the core's JavaScript bindings (core/web). Records cross as JSON text,
// bytes as one Uint8Array copy. Every method may throw a core failure (see CoreFailure).

/** Steps through loading a bundle; the page supplies each step's file bytes. */
export interface BundleLoader {
  /** JSON text of {path, sha256}[]: the files the current step needs. */
  pending(): string;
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
  delete(): void;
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

export type RecordKind = 'manifest' | 'game' | 'palette';

export interface NookCore {
  /** Throws when the manifest is invalid. */
  BundleLoader: new (manifestText: string) => BundleLoader;
  /** The validated record as JSON text; throws its validation failure. */
  checkRecord(kind: RecordKind, jsonText: string): string;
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
