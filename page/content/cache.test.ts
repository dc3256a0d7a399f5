import { openDB } from 'idb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CACHE_DATABASE, ContentCache } from './cache';
import { bundle, freshIndexedDB, realCore } from './test-support';

let factory: IDBFactory;
const caches: ContentCache[] = [];

function newCache(options: ConstructorParameters<typeof ContentCache>[0] = {}) {
  const cache = new ContentCache(options);
  caches.push(cache);
  return cache;
}

beforeEach(() => {
  factory = freshIndexedDB();
});

afterEach(() => {
  for (const cache of caches.splice(0)) cache.close();
  vi.unstubAllGlobals();
});

/**
 * Keeps a read-write transaction on `store` busy from another connection until the returned
 * release is called: held for as long as the test needs, however slowly the machine runs.
 */
async function holdStore(store: 'files' | 'meta'): Promise<() => Promise<void>> {
  const db = await openDB(CACHE_DATABASE, 1);
  const tx = db.transaction(store, 'readwrite');
  let holding = true;
  const spin = async () => {
    while (holding) await tx.store.count();
  };
  const held = spin();
  return async () => {
    holding = false;
    await held;
    await tx.done;
    db.close();
  };
}

describe('ContentCache', () => {
  it('creates the two stores and keeps records across connections', async () => {
    const first = newCache();
    await first.putFile({ sha256: 'a'.repeat(64), bytes: new Uint8Array([1, 2, 3]) });
    await first.metaPut('rejected', [{ version: '1.0.0', createdAt: 'x' }]);
    first.close();

    const db = await openDB(CACHE_DATABASE, 1);
    expect([...db.objectStoreNames].sort()).toEqual(['files', 'meta']);
    expect(db.transaction('files').store.keyPath).toBe('sha256');
    db.close();

    const second = newCache();
    expect(await second.cachedDigests()).toEqual(['a'.repeat(64)]);
    expect([...(await second.cachedBytes('a'.repeat(64)))!]).toEqual([1, 2, 3]);
    expect(await second.cachedBytes('b'.repeat(64))).toBeUndefined();
  });

  it('stores exactly the bytes of a view, not the buffer behind it', async () => {
    const cache = newCache();
    const buffer = new Uint8Array([9, 9, 1, 2, 9]);
    await cache.putFile({ sha256: 'c'.repeat(64), bytes: buffer.subarray(2, 4) });
    const stored = (await cache.cachedBytes('c'.repeat(64)))!;
    expect([...stored]).toEqual([1, 2]);
    expect(stored.buffer.byteLength).toBe(2);
  });

  it('deletes a meta key given null, and prunes every file not kept in one go', async () => {
    const cache = newCache();
    await cache.metaPut('good', { any: 'value' });
    await cache.metaPut('good', null);
    expect(await cache.metaGet('good')).toBeUndefined();

    for (const c of 'abcd')
      await cache.putFile({ sha256: c.repeat(64), bytes: new Uint8Array([1]) });
    await cache.prune(['b'.repeat(64), 'd'.repeat(64), 'e'.repeat(64)]);
    expect((await cache.cachedDigests()).sort()).toEqual(['b'.repeat(64), 'd'.repeat(64)]);
  });

  it('reads stored manifests through the core and gives null for one that is not valid', async () => {
    const core = await realCore();
    const cache = newCache();
    const { manifest } = bundle();
    await cache.storeStaged(manifest);
    expect(await cache.stagedManifest(core)).toEqual(manifest);
    expect(await cache.goodManifest(core)).toBeNull();
    await cache.storeGood({ ...manifest, files: [] });
    expect(await cache.goodManifest(core)).toBeNull();
    await cache.metaPut('good', 'not a manifest');
    expect(await cache.goodManifest(core)).toBeNull();
  });

  it('keeps only well-formed rejected entries, and takes a lone value as a list of one', async () => {
    const cache = newCache();
    await cache.metaPut('rejected', { version: '1.0.3', createdAt: 'c', extra: 1 });
    expect(await cache.rejectedList()).toEqual([{ version: '1.0.3', createdAt: 'c' }]);
    await cache.metaPut('rejected', [
      { version: '1.0.1', createdAt: 'a' },
      { version: 2, createdAt: 'b' },
      'text',
      null,
      { version: '1.0.2' },
      { version: '1.0.4', createdAt: 'd' },
    ]);
    expect(await cache.rejectedList()).toEqual([
      { version: '1.0.1', createdAt: 'a' },
      { version: '1.0.4', createdAt: 'd' },
    ]);
  });

  it('steps aside when another page upgrades the database, and reopens on the next access', async () => {
    const cache = newCache();
    await cache.metaPut('good', 1);
    // Would stay blocked for as long as our connection stayed open.
    const upgraded = await openDB(CACHE_DATABASE, 2, {
      upgrade: (db) => void db.createObjectStore('later'),
    });
    upgraded.close();
    // Ours asks for version 1 again, which the database has left behind: the open fails with
    // the database's own error, not a time-out.
    await expect(cache.metaGet('good')).rejects.toMatchObject({ name: 'VersionError' });
  });

  it('fails with its messages when a request or a write takes too long', async () => {
    const cache = newCache({ requestTimeLimitMs: 40 });
    await cache.metaPut('good', 1);
    let release = await holdStore('meta');
    await expect(cache.metaGet('good')).rejects.toThrow(new Error('content cache did not answer'));
    await release();
    release = await holdStore('files');
    await expect(
      cache.putFile({ sha256: 'a'.repeat(64), bytes: new Uint8Array(1) }),
    ).rejects.toThrow(new Error('content cache did not finish writing'));
    await release();
    expect(await cache.metaGet('good')).toBe(1);
  });

  it('after a failed open, refuses every access for 60 s without trying, then tries again', async () => {
    let now = 0;
    // A request that never answers.
    const open = vi
      .spyOn(factory, 'open')
      .mockImplementation(() => new (IDBOpenDBRequest as unknown as new () => IDBOpenDBRequest)());
    const cache = newCache({ now: () => now, openTimeLimitMs: 30 });

    await expect(cache.cachedDigests()).rejects.toThrow(new Error('content cache did not open'));
    expect(open).toHaveBeenCalledTimes(1);
    now = 59_999;
    await expect(cache.cachedBytes('a'.repeat(64))).rejects.toThrow(
      new Error('content cache is unavailable'),
    );
    await expect(cache.metaPut('good', null)).rejects.toThrow('content cache is unavailable');
    expect(open).toHaveBeenCalledTimes(1);

    open.mockRestore();
    now = 60_000;
    expect(await cache.cachedDigests()).toEqual([]);
  });

  it('counts a missing IndexedDB as a failed open', async () => {
    vi.stubGlobal('indexedDB', undefined);
    const cache = newCache();
    await expect(cache.cachedDigests()).rejects.toThrow();
    await expect(cache.cachedDigests()).rejects.toThrow('content cache is unavailable');
  });
});
