// The content cache: downloaded bundle files by digest and the few records that content start-up
// keeps (the staged and good manifests, the rejected list), in the web view's IndexedDB.
//
// Every access has a time limit, and a cache that failed to open is left alone for a while: the
// carried bundle can always start the game, so a slow or broken database must never hold it up.
import { type DBSchema, type IDBPDatabase, type IDBPTransaction, openDB } from 'idb';
import type { NookCore } from '../core/nook-core';
import type { CachedFiles } from './carried-bundle';
import type { Manifest } from './manifest';
import type { Identity } from './manifest';
import { rejectedFrom } from './rejected';

export const CACHE_DATABASE = 'orrin-nook';
export const CACHE_VERSION = 1;
export const CACHE_OPEN_TIME_LIMIT_MS = 3000;
export const CACHE_REQUEST_TIME_LIMIT_MS = 3000;
export const CACHE_PAUSE_AFTER_FAILED_OPEN_MS = 60_000;

export interface CachedFile {
  sha256: string;
  bytes: Uint8Array;
}

/** The `meta` keys: staged manifest, good manifest, rejected list. */
export type MetaKey = 'manifest' | 'good' | 'rejected';

interface CacheSchema extends DBSchema {
  files: { key: string; value: CachedFile };
  meta: { key: string; value: unknown };
}

type Database = IDBPDatabase<CacheSchema>;

export interface ContentCacheOptions {
  /** The clock of the pause after a failed open. */
  now?: () => number;
  openTimeLimitMs?: number;
  requestTimeLimitMs?: number;
  pauseMs?: number;
}

/** Settles as `promise` does, or fails with `message` once `ms` have passed. */
export function within<T>(promise: Promise<T>, ms: number, message: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

/** A stored value as bytes; anything else counts as a record the cache does not have. */
function asBytes(value: unknown): Uint8Array | undefined {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return undefined;
}

export class ContentCache implements CachedFiles {
  private readonly now: () => number;
  private readonly openLimit: number;
  private readonly requestLimit: number;
  private readonly pause: number;
  private connection: Promise<Database> | null = null;
  private failedAt: number | null = null;

  constructor(options: ContentCacheOptions = {}) {
    this.now = options.now ?? (() => performance.now());
    this.openLimit = options.openTimeLimitMs ?? CACHE_OPEN_TIME_LIMIT_MS;
    this.requestLimit = options.requestTimeLimitMs ?? CACHE_REQUEST_TIME_LIMIT_MS;
    this.pause = options.pauseMs ?? CACHE_PAUSE_AFTER_FAILED_OPEN_MS;
  }

  /** The shared connection, opened on first use and again after it was closed or failed. */
  open(): Promise<Database> {
    if (this.failedAt !== null && this.now() - this.failedAt < this.pause) {
      return Promise.reject(new Error('content cache is unavailable'));
    }
    if (this.connection) return this.connection;
    this.failedAt = null;
    let opening: Promise<Database>;
    try {
      opening = openDB<CacheSchema>(CACHE_DATABASE, CACHE_VERSION, {
        upgrade(db) {
          if (!db.objectStoreNames.contains('files'))
            db.createObjectStore('files', { keyPath: 'sha256' });
          if (!db.objectStoreNames.contains('meta')) db.createObjectStore('meta');
        },
        // Another page wants a newer version: step aside rather than block it, and reopen later.
        blocking: () => this.drop(opened),
        terminated: () => this.drop(opened),
      });
    } catch (error) {
      // No IndexedDB at all (some private modes) fails like any other open.
      opening = Promise.reject(error);
    }
    const opened = within(opening, this.openLimit, 'content cache did not open').catch(
      (error: unknown) => {
        this.failedAt = this.now();
        if (this.connection === opened) this.connection = null;
        // An open that answers after its time limit is closed at once; nobody holds it.
        opening.then((db) => db.close()).catch(() => {});
        throw error;
      },
    );
    this.connection = opened;
    return opened;
  }

  /** Closes the connection; the next access opens it again. */
  close(): void {
    if (this.connection) this.drop(this.connection);
  }

  private drop(connection: Promise<Database>): void {
    if (this.connection === connection) this.connection = null;
    connection.then((db) => db.close()).catch(() => {});
  }

  /** One read under the request time limit; a transaction that cannot begin fails with its error. */
  private async read<T>(run: (db: Database) => Promise<T>): Promise<T> {
    const db = await this.open();
    return within(
      Promise.resolve().then(() => run(db)),
      this.requestLimit,
      'content cache did not answer',
    );
  }

  /** One write transaction, awaited until it has completed, so what follows can rely on it. */
  private async write<S extends 'files' | 'meta'>(
    store: S,
    body: (tx: IDBPTransaction<CacheSchema, [S], 'readwrite'>) => Promise<unknown>,
  ): Promise<void> {
    const db = await this.open();
    const done = Promise.resolve().then(async () => {
      const tx = db.transaction(store, 'readwrite');
      // Both are awaited: a failed request also aborts the transaction, and neither may go unheard.
      await Promise.all([body(tx), tx.done]);
    });
    await within(done, this.requestLimit, 'content cache did not finish writing');
  }

  async metaGet(key: MetaKey): Promise<unknown> {
    return this.read((db) => db.get('meta', key));
  }

  /** Stores a `meta` value; null deletes the key. */
  async metaPut(key: MetaKey, value: unknown): Promise<void> {
    await this.write('meta', (tx) =>
      value === null || value === undefined ? tx.store.delete(key) : tx.store.put(value, key),
    );
  }

  /** Every digest in `files`. */
  async cachedDigests(): Promise<string[]> {
    const keys = await this.read((db) => db.getAllKeys('files'));
    return keys.map(String);
  }

  /** The bytes stored for a digest, or undefined. */
  async cachedBytes(sha256: string): Promise<Uint8Array | undefined> {
    const record = await this.read((db) => db.get('files', sha256));
    return asBytes(record?.bytes);
  }

  /** What file reading consults first. */
  get(sha256: string): Promise<Uint8Array | undefined> {
    return this.cachedBytes(sha256);
  }

  async putFile(file: CachedFile): Promise<void> {
    // A view into a larger buffer would store the whole buffer; keep exactly the file's bytes.
    const bytes =
      file.bytes.byteOffset === 0 && file.bytes.byteLength === file.bytes.buffer.byteLength
        ? file.bytes
        : file.bytes.slice();
    await this.write('files', (tx) => tx.store.put({ sha256: file.sha256, bytes }));
  }

  /** Deletes, in one transaction, every file whose digest is not in `keep`. */
  async prune(keep: Iterable<string>): Promise<void> {
    const kept = new Set(keep);
    await this.write('files', async (tx) => {
      const keys = await tx.store.getAllKeys();
      await Promise.all(
        keys.filter((key) => !kept.has(String(key))).map((key) => tx.store.delete(key)),
      );
    });
  }

  /** A stored manifest, checked by the core; null when absent, unreadable or invalid. */
  private async manifestAt(key: 'manifest' | 'good', core: Pick<NookCore, 'checkRecord'>) {
    const value = await this.metaGet(key);
    if (value === undefined || value === null) return null;
    try {
      return JSON.parse(core.checkRecord('manifest', JSON.stringify(value))) as Manifest;
    } catch {
      return null;
    }
  }

  stagedManifest(core: Pick<NookCore, 'checkRecord'>): Promise<Manifest | null> {
    return this.manifestAt('manifest', core);
  }

  goodManifest(core: Pick<NookCore, 'checkRecord'>): Promise<Manifest | null> {
    return this.manifestAt('good', core);
  }

  storeStaged(manifest: Manifest | null): Promise<void> {
    return this.metaPut('manifest', manifest);
  }

  storeGood(manifest: Manifest | null): Promise<void> {
    return this.metaPut('good', manifest);
  }

  async rejectedList(): Promise<Identity[]> {
    return rejectedFrom(await this.metaGet('rejected'));
  }

  storeRejected(list: readonly Identity[]): Promise<void> {
    return this.metaPut(
      'rejected',
      list.map(({ version, createdAt }) => ({ version, createdAt })),
    );
  }
}
