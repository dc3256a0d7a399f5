import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NookCore } from '../core/nook-core';
import { ContentCache } from './cache';
import type { Manifest } from './manifest';
import {
  API,
  type Fixture,
  atTestPage,
  bundle,
  bytesOf,
  freshIndexedDB,
  realCore,
  serve,
  sha256Of,
} from './test-support';
import { ContentUpdater, type UpdaterOptions } from './updater';

let core: NookCore;
let factory: IDBFactory;
let cache: ContentCache;
let reports: string[];

const carried = bundle();
const extras = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'];
const newer = bundle({ version: '1.0.3', extra: extras });

beforeEach(async () => {
  core = await realCore();
  atTestPage();
  factory = freshIndexedDB();
  cache = new ContentCache();
  reports = [];
});

afterEach(() => {
  cache.close();
  vi.unstubAllGlobals();
});

function updater(options: Partial<UpdaterOptions> = {}) {
  return new ContentUpdater({
    core,
    cache,
    serverBase: API,
    readCarried: async () => carried.manifest,
    report: (error) => reports.push(error instanceof Error ? error.message : String(error)),
    ...options,
  });
}

/** Digests `fixture` has that the carried bundle lacks. */
const ownDigests = (fixture: Fixture) =>
  [...fixture.files.keys()].filter((sha) => !carried.files.has(sha)).sort();

describe('ContentUpdater decisions', () => {
  it.each<
    [
      string,
      () => {
        published: Fixture;
        current: Manifest | null;
        staged?: Manifest;
        rejected?: Manifest[];
      },
    ]
  >([
    [
      'holds the same files as the current bundle',
      () => ({ published: carried, current: carried.manifest }),
    ],
    [
      'holds the same files under a newer identity',
      () => ({ published: bundle({ version: '2.0.0' }), current: carried.manifest }),
    ],
    [
      'is older than the current bundle',
      () => ({ published: bundle({ version: '1.0.1', extra: ['x'] }), current: carried.manifest }),
    ],
    [
      'is no newer than the staged bundle, which is newer than the current one',
      () => ({ published: newer, current: carried.manifest, staged: newer.manifest }),
    ],
    [
      'was rejected before',
      () => ({ published: newer, current: carried.manifest, rejected: [newer.manifest] }),
    ],
  ])('downloads nothing when the server bundle %s', async (_, setup) => {
    const { published, current, staged, rejected = [] } = setup();
    const server = serve({ carried, published });
    if (staged) await cache.storeStaged(staged);
    await cache.storeRejected(rejected);
    expect(await updater().update(current)).toBeNull();
    expect(server.downloads()).toEqual([]);
    expect(reports).toEqual([]);
    expect(await cache.stagedManifest(core)).toEqual(staged ?? null);
  });

  it('downloads a bundle of the same version created later, and stages it', async () => {
    const later = bundle({ createdAt: '1970-01-01T00:00:00.001Z', extra: ['later'] });
    const server = serve({ carried, published: later });
    expect(await updater().update(carried.manifest)).toEqual(later.manifest);
    expect(server.downloads()).toEqual(ownDigests(later));
    expect(await cache.stagedManifest(core)).toEqual(later.manifest);
  });

  it('downloads only what neither the cache nor the carried bundle has, each digest once', async () => {
    const shared = bundle({ version: '1.0.4', extra: ['a', 'b', 'z'] });
    // Two paths with the same bytes: one download.
    shared.manifest.files.push({
      ...shared.manifest.files.find((f) => f.path === 'notes/z.json')!,
      path: 'notes/zz.json',
    });
    shared.manifest.files.sort((a, b) => (a.path < b.path ? -1 : 1));
    const cachedAlready = sha256Of(bytesOf('"a"'));
    await cache.putFile({ sha256: cachedAlready, bytes: bytesOf('"a"') });
    const server = serve({ carried, published: shared });
    expect(await updater().update(carried.manifest)).toEqual(shared.manifest);
    expect(server.downloads().sort()).toEqual(
      ownDigests(shared).filter((d) => d !== cachedAlready),
    );
  });

  it('runs four downloads at a time from one queue', async () => {
    const server = serve({ carried, published: newer });
    let inFlight = 0;
    let most = 0;
    for (const sha of ownDigests(newer)) {
      const answer = server.answers.get(`${API}/content/files/${sha}`)!;
      server.answers.set(`${API}/content/files/${sha}`, async () => {
        most = Math.max(most, ++inFlight);
        await new Promise((resolve) => setTimeout(resolve, 5));
        inFlight--;
        return answer();
      });
    }
    await updater().update(carried.manifest);
    expect(most).toBe(4);
    expect(server.downloads()).toHaveLength(ownDigests(newer).length);
  });

  it('prunes files that neither the new nor the good bundle holds, and those the carried one has', async () => {
    const good = bundle({ version: '1.0.2', createdAt: '2000-01-01T00:00:00Z', extra: ['good'] });
    const stale = sha256Of(bytesOf('"stale"'));
    for (const [sha256, bytes] of good.files) await cache.putFile({ sha256, bytes });
    await cache.putFile({ sha256: stale, bytes: bytesOf('"stale"') });
    await cache.storeGood(good.manifest);
    serve({ carried, published: newer });
    await updater().update(good.manifest);
    expect((await cache.cachedDigests()).sort()).toEqual(
      [...ownDigests(newer), ...ownDigests(good)].sort(),
    );
  });

  it('runs one update at a time: a second start joins the first', async () => {
    const server = serve({ carried, published: newer });
    const u = updater();
    expect(await u.lastUpdate()).toBeNull();
    const first = u.update(carried.manifest);
    const second = u.update(null);
    expect(second).toBe(first);
    expect(u.lastUpdate()).toBe(first);
    expect(await first).toEqual(newer.manifest);
    expect(server.asked.filter((a) => a.endsWith('/content/latest'))).toHaveLength(1);
  });
});

describe('ContentUpdater failures', () => {
  it('ends at a checksum mismatch, keeps the verified files, and the next update fetches only the rest', async () => {
    const server = serve({ carried, published: newer });
    const bad = newer.manifest.files.find((f) => f.path === 'notes/a.json')!;
    server.answers.set(`${API}/content/files/${bad.sha256}`, () => new Response('"tampered"'));

    const u = updater();
    expect(await u.update(carried.manifest)).toBeNull();
    expect(reports).toEqual(['notes/a.json: checksum mismatch']);
    expect(await u.lastUpdate()).toBeNull();
    expect(await cache.stagedManifest(core)).toBeNull();
    const kept = await cache.cachedDigests();
    expect(kept).not.toContain(bad.sha256);
    // The others stopped before their next file: not the whole queue was asked for.
    expect(server.downloads().length).toBeLessThan(ownDigests(newer).length);
    for (const sha of kept) expect(sha256Of((await cache.cachedBytes(sha))!)).toBe(sha);

    server.answers.set(
      `${API}/content/files/${bad.sha256}`,
      () => new Response(newer.files.get(bad.sha256)!.slice()),
    );
    server.asked.length = 0;
    expect(await updater().update(carried.manifest)).toEqual(newer.manifest);
    expect(server.downloads().sort()).toEqual(ownDigests(newer).filter((d) => !kept.includes(d)));
  });

  it('starts no download once the deadline has passed', async () => {
    let now = 0;
    const server = serve({ carried, published: newer });
    // The queue's first file; asking for it takes five minutes and a moment.
    const first = newer.manifest.files.find((f) => !carried.files.has(f.sha256))!.sha256;
    const answer = server.answers.get(`${API}/content/files/${first}`)!;
    server.answers.set(`${API}/content/files/${first}`, () => {
      now = 300_001;
      return answer();
    });
    expect(await updater({ now: () => now }).update(carried.manifest)).toBeNull();
    expect(reports).toEqual(['content update ran out of time']);
    expect(server.downloads()).toEqual([first]);
    expect(await cache.stagedManifest(core)).toBeNull();
  });

  it('stages nothing that fails to load, though its verified files stay', async () => {
    const broken = bundle({ version: '1.0.5', english: '{"ui":{"lights":""}}' });
    serve({ carried, published: broken });
    expect(await updater().update(carried.manifest)).toBeNull();
    expect(reports).toHaveLength(1);
    expect(JSON.parse(reports[0]!)[0].path).toEqual(['ui', 'lights']);
    expect(await cache.stagedManifest(core)).toBeNull();
    expect(await cache.cachedDigests()).toEqual(ownDigests(broken));
  });

  it.each<[string, () => Response, RegExp]>([
    [
      'a status that is not a success',
      () => new Response('', { status: 503 }),
      /\/api\/content\/latest: 503$/,
    ],
    ['an answer without latest', () => Response.json({ manifest: newer.manifest }), /"latest"/],
    ['text that is not JSON', () => new Response('{'), /parse|JSON/i],
  ])('fails on %s from content/latest and downloads nothing', async (_, answer, message) => {
    const server = serve({ carried, published: newer });
    server.answers.set(`${API}/content/latest`, answer);
    expect(await updater().update(carried.manifest)).toBeNull();
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatch(message);
    expect(server.downloads()).toEqual([]);
  });

  it('downloads nothing while the cache cannot open, and leaves the database alone for 60 s', async () => {
    let now = 0;
    cache.close();
    cache = new ContentCache({ now: () => now, openTimeLimitMs: 20 });
    const open = vi
      .spyOn(factory, 'open')
      .mockImplementation(() => new (IDBOpenDBRequest as unknown as new () => IDBOpenDBRequest)());
    const server = serve({ carried, published: newer });
    const u = updater({ now: () => now });

    expect(await u.update(carried.manifest)).toBeNull();
    now = 59_999;
    expect(await u.update(carried.manifest)).toBeNull();
    expect(reports).toEqual(['content cache is unavailable', 'content cache is unavailable']);
    expect(open).toHaveBeenCalledTimes(1);
    expect(server.downloads()).toEqual([]);

    open.mockRestore();
    now = 60_000;
    expect(await u.update(carried.manifest)).toEqual(newer.manifest);
  });
});
