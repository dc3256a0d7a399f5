import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NookCore } from '../core/nook-core';
import { ContentCache } from './cache';
import type { CandidateSource } from './candidates';
import { createContent, startContent, type TryStart } from './content-start';
import type { LoadedBundle } from './load-bundle';
import {
  API,
  type Fixture,
  atTestPage,
  bundle,
  bytesOf,
  freshIndexedDB,
  realCore,
  serve,
} from './test-support';
import { ContentUpdater } from './updater';

let core: NookCore;
let cache: ContentCache;
let reports: string[];
let renewCore: ReturnType<typeof vi.fn<() => Promise<void>>>;

const carried = bundle();
const newer = bundle({ version: '1.0.3', extra: ['n'] });

beforeEach(async () => {
  core = await realCore();
  atTestPage();
  freshIndexedDB();
  cache = new ContentCache();
  reports = [];
  renewCore = vi.fn(async () => {});
});

afterEach(() => {
  cache.close();
  vi.unstubAllGlobals();
});

const readCarried = async () => carried.manifest;

function start(tryStart: TryStart = async () => {}, updateWaitMs?: number) {
  const report = (what: string, error: unknown) =>
    reports.push(`${what}: ${error instanceof Error ? error.message : String(error)}`);
  const updater = new ContentUpdater({
    core,
    cache,
    serverBase: API,
    readCarried,
    report: (error) => report('content update', error),
  });
  return {
    updater,
    started: startContent(
      { core, cache, updater, readCarried, report, renewCore, updateWaitMs },
      tryStart,
    ),
  };
}

async function stage(fixture: Fixture) {
  for (const [sha256, bytes] of fixture.files) await cache.putFile({ sha256, bytes });
  await cache.storeStaged(fixture.manifest);
}

/** A start-up callback that fails for the sources listed, and notes what it was given. */
function failingFor(...sources: CandidateSource[]) {
  const tried: string[] = [];
  const released: string[] = [];
  const tryStart: TryStart = async (bundle: LoadedBundle, source) => {
    tried.push(`${source} ${bundle.summary.version}`);
    vi.spyOn(bundle, 'release').mockImplementation(() => released.push(bundle.summary.version));
    if (sources.includes(source)) throw new Error('the room was not drawn in time');
  };
  return { tryStart, tried, released };
}

describe('startContent', () => {
  it('starts the carried bundle when there is no network, without waiting out the update', async () => {
    serve({ carried });
    const { started } = start(undefined, 60_000);
    const result = await started;
    expect(result).toMatchObject({
      source: 'bundle',
      manifest: carried.manifest,
      updateEnded: true,
    });
    expect(reports).toEqual([expect.stringMatching(/^content update: .*Failed to fetch/)]);
    expect(await cache.goodManifest(core)).toEqual(carried.manifest);
    result.bundle.release();
  });

  it('uses at once a bundle that the update staged within the wait', async () => {
    serve({ carried, published: newer });
    const result = await start().started;
    expect(result.source).toBe('cache');
    expect(result.manifest).toEqual(newer.manifest);
    expect(await cache.goodManifest(core)).toEqual(newer.manifest);
    result.bundle.release();
  });

  it('waits no longer than its limit for a slow update, which goes on and stages for later', async () => {
    const server = serve({ carried, published: newer });
    let answer!: () => void;
    const latest = server.answers.get(`${API}/content/latest`)!;
    server.answers.set(
      `${API}/content/latest`,
      () => new Promise<Response>((resolve) => (answer = () => resolve(latest()))),
    );
    const { started, updater } = start(undefined, 30);
    const result = await started;
    expect(result).toMatchObject({ source: 'bundle', updateEnded: false });
    answer();
    expect(await updater.lastUpdate()).toEqual(newer.manifest);
    expect(await cache.stagedManifest(core)).toEqual(newer.manifest);
    result.bundle.release();
  });

  it('rejects a staged bundle that fails to start, clears it, and starts the carried one', async () => {
    serve({ carried, published: newer });
    await stage(newer);
    const { tryStart, tried, released } = failingFor('cache');
    const result = await start(tryStart).started;

    expect(tried).toEqual(['cache 1.0.3', 'bundle 1.0.2']);
    expect(released).toEqual(['1.0.3']);
    expect(result.source).toBe('bundle');
    expect(reports).toEqual([
      'content start-up with the cached bundle 1.0.3: the room was not drawn in time',
    ]);
    expect(await cache.rejectedList()).toEqual([
      { version: newer.manifest.version, createdAt: newer.manifest.createdAt },
    ]);
    expect(await cache.stagedManifest(core)).toBeNull();
    expect(await cache.goodManifest(core)).toEqual(carried.manifest);
    result.bundle.release();
  });

  // A trap is the core breaking (seen rarely from one engine's compiled code), not a sign of
  // bad content: a good update must not be rejected for it. A start that fails otherwise (the
  // room not drawn in time) counts at once, as above.
  it.each([
    { traps: 1, tried: ['cache 1.0.3', 'cache 1.0.3'], source: 'cache', rejected: [] },
    {
      traps: 2,
      tried: ['cache 1.0.3', 'cache 1.0.3', 'bundle 1.0.2'],
      source: 'bundle',
      rejected: ['1.0.3'],
    },
  ])(
    'gives a candidate whose core trapped one more try on a fresh core ($traps traps)',
    async ({ traps, tried: expectedTries, source, rejected }) => {
      serve({ carried, published: newer });
      await stage(newer);
      const { tryStart: record, tried, released } = failingFor();
      let left = traps;
      const tryStart: TryStart = async (bundle, from) => {
        await record(bundle, from);
        if (from === 'cache' && left-- > 0) {
          throw new WebAssembly.RuntimeError('Out of bounds memory access');
        }
      };
      const result = await start(tryStart).started;

      expect(tried).toEqual(expectedTries);
      expect(result.source).toBe(source);
      expect(renewCore).toHaveBeenCalledTimes(traps);
      expect(released).toEqual([]);
      expect(reports.filter((r) => r.startsWith('content start-up'))).toEqual(
        Array(traps).fill(
          'content start-up with the cached bundle 1.0.3: Out of bounds memory access',
        ),
      );
      expect((await cache.rejectedList()).map((r) => r.version)).toEqual(rejected);
      result.bundle.release();
    },
  );

  it('rejects a cached bundle that no longer loads on a fresh core either', async () => {
    serve({ carried });
    const reworded = bundle({ version: '1.0.3', english: '{"ui":{"lights":"Lamps"}}' });
    await stage(reworded);
    const texts = reworded.manifest.files.find((f) => f.path === 'locales/en-us.json')!;
    await cache.putFile({ sha256: texts.sha256, bytes: bytesOf('{"ui":') });
    const result = await start().started;
    expect(result.source).toBe('bundle');
    expect(reports.filter((r) => r.startsWith('content start-up'))).toEqual(
      Array(2).fill(expect.stringMatching(/^content start-up with the cached bundle 1\.0\.3: /)),
    );
    expect(renewCore).toHaveBeenCalledTimes(1);
    expect((await cache.rejectedList()).map((r) => r.version)).toEqual(['1.0.3']);
    result.bundle.release();
  });

  it('fails when no candidate starts, and never rejects the carried bundle', async () => {
    serve({ carried });
    const { tryStart, tried } = failingFor('bundle');
    await expect(start(tryStart).started).rejects.toThrow(
      new Error('no content on this device starts'),
    );
    expect(tried).toEqual(['bundle 1.0.2']);
    expect(await cache.rejectedList()).toEqual([]);
    expect(await cache.goodManifest(core)).toBeNull();
  });

  it('reads the carried manifest afresh on the next start when the early read found none', async () => {
    serve({});
    const content = createContent({ core, serverBase: API, report: () => {}, renewCore });
    await expect(content.start(async () => {})).rejects.toThrow('no content on this device starts');
    serve({ carried });
    const result = await content.start(async () => {});
    expect(result.source).toBe('bundle');
    result.bundle.release();
    content.cache.close();
  });
});
