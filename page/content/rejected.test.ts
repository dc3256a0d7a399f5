import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NookCore } from '../core/nook-core';
import { ContentCache } from './cache';
import { rejectManifest } from './rejected';
import { bundle, freshIndexedDB, realCore } from './test-support';

let core: NookCore;
let cache: ContentCache;

beforeEach(async () => {
  core = await realCore();
  freshIndexedDB();
  cache = new ContentCache();
});

afterEach(() => {
  cache.close();
  vi.unstubAllGlobals();
});

const versionOf = (n: number) => bundle({ version: `1.0.${n}`, extra: [`v${n}`] }).manifest;

describe('rejectManifest', () => {
  it('keeps the newest 8 identities, oldest out first, and each only once', async () => {
    for (let n = 1; n <= 9; n++) await rejectManifest(cache, core, versionOf(n));
    await rejectManifest(cache, core, versionOf(5));
    const list = await cache.rejectedList();
    expect(list.map((entry) => entry.version)).toEqual(
      [2, 3, 4, 5, 6, 7, 8, 9].map((n) => `1.0.${n}`),
    );
    expect(list[0]).toEqual({ version: '1.0.2', createdAt: '1970-01-01T00:00:00.000Z' });
  });

  it('clears the staged bundle when it holds the same files, and only then', async () => {
    const staged = versionOf(3);
    await cache.storeStaged(staged);
    await rejectManifest(cache, core, versionOf(4));
    expect(await cache.stagedManifest(core)).toEqual(staged);
    // Same files under another identity still count: it is the staged bundle that failed.
    await rejectManifest(cache, core, { ...staged, createdAt: '2030-01-01T00:00:00Z' });
    expect(await cache.stagedManifest(core)).toBeNull();
  });
});
