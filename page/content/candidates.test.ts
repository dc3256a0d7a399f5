import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NookCore } from '../core/nook-core';
import { ContentCache } from './cache';
import { computeCandidates } from './candidates';
import type { Manifest } from './manifest';
import { type Fixture, bundle, freshIndexedDB, realCore } from './test-support';

let core: NookCore;
let cache: ContentCache;

const carried = bundle();
const newer = bundle({ version: '1.0.3', english: '{"ui":{"lights":"Lamps"}}' });
// Same version as the carried bundle, created later: newer by its creation time alone.
const later = bundle({ createdAt: '1970-01-01T00:00:00.001Z', extra: ['later'] });
const older = bundle({ version: '1.0.1', extra: ['older'] });
// The carried bundle's files under another identity.
const twin = bundle({ version: '0.9.0' });

async function cacheFilesOf(fixture: Fixture) {
  for (const [sha256, bytes] of fixture.files) await cache.putFile({ sha256, bytes });
}

beforeEach(async () => {
  core = await realCore();
  freshIndexedDB();
  cache = new ContentCache();
});

afterEach(() => {
  cache.close();
  vi.unstubAllGlobals();
});

type Setup = {
  staged?: Fixture;
  good?: Fixture;
  cached?: Fixture[];
  rejected?: Manifest[];
  carried?: Fixture | null;
};

async function candidatesFor({
  staged,
  good,
  cached = [],
  rejected = [],
  carried: c = carried,
}: Setup) {
  for (const f of cached) await cacheFilesOf(f);
  if (staged) await cache.storeStaged(staged.manifest);
  if (good) await cache.storeGood(good.manifest);
  await cache.storeRejected(rejected);
  const list = await computeCandidates({
    core,
    cache,
    readCarried: async () => c?.manifest ?? null,
  });
  return list.map(
    ({ manifest, source }) => `${source} ${manifest.version} ${manifest.createdAt.slice(-5)}`,
  );
}

describe('computeCandidates', () => {
  it.each<[string, Setup, string[]]>([
    ['the carried bundle alone', {}, ['bundle 1.0.2 .000Z']],
    [
      'a complete staged bundle first, then the carried one',
      { staged: newer, cached: [newer] },
      ['cache 1.0.3 .000Z', 'bundle 1.0.2 .000Z'],
    ],
    [
      'a staged bundle newer by its creation time alone',
      { staged: later, cached: [later] },
      ['cache 1.0.2 .001Z', 'bundle 1.0.2 .000Z'],
    ],
    ['no staged bundle with a file missing', { staged: newer }, ['bundle 1.0.2 .000Z']],
    [
      'no rejected bundle',
      { staged: newer, cached: [newer], rejected: [newer.manifest] },
      ['bundle 1.0.2 .000Z'],
    ],
    [
      'no bundle older than the carried one',
      { good: older, cached: [older] },
      ['bundle 1.0.2 .000Z'],
    ],
    // After a first start the carried bundle is the good one; the carried candidate repeats it.
    ['the good twin of the carried bundle in its place', { good: carried }, ['cache 1.0.2 .000Z']],
    ['an older twin of the carried bundle too', { staged: twin }, ['cache 0.9.0 .000Z']],
    [
      'staged, then good, each once',
      { staged: newer, good: newer, cached: [newer] },
      ['cache 1.0.3 .000Z', 'bundle 1.0.2 .000Z'],
    ],
    [
      'staged before good',
      { staged: later, good: newer, cached: [newer, later] },
      ['cache 1.0.2 .001Z', 'cache 1.0.3 .000Z', 'bundle 1.0.2 .000Z'],
    ],
    [
      'any complete cached bundle without a carried one',
      { good: older, cached: [older], carried: null },
      ['cache 1.0.1 .000Z'],
    ],
  ])('gives %s', async (_, setup, want) => {
    expect(await candidatesFor(setup)).toEqual(want);
  });

  it('asks the cache while the carried manifest is still on its way', async () => {
    await cacheFilesOf(newer);
    await cache.storeStaged(newer.manifest);
    let arrive: (manifest: Manifest) => void = () => {};
    const staged = vi.spyOn(cache, 'stagedManifest');
    const listed = computeCandidates({
      core,
      cache,
      readCarried: () => new Promise((resolve) => (arrive = resolve)),
    });
    await vi.waitFor(() => expect(staged).toHaveBeenCalled());
    arrive(carried.manifest);
    expect((await listed).map(({ source }) => source)).toEqual(['cache', 'bundle']);
  });

  it('falls back to the carried bundle when the cache cannot be opened', async () => {
    await cacheFilesOf(newer);
    await cache.storeStaged(newer.manifest);
    cache.close();
    vi.stubGlobal('indexedDB', undefined);
    const broken = new ContentCache();
    const list = await computeCandidates({
      core,
      cache: broken,
      readCarried: async () => carried.manifest,
    });
    expect(list).toEqual([{ manifest: carried.manifest, source: 'bundle' }]);
  });
});
