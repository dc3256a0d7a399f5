// Content start-up: picks the bundle a start uses. It lets the background update run for a
// while (a bundle it stages in time is used at once), then tries the candidates best first,
// falling back from a staged to the last good to the carried bundle.
import { isCoreTrap } from '../core/core-trap';
import type { NookCore } from '../core/nook-core';
import { markStep } from '../startup-steps';
import { ContentCache } from './cache';
import { type Candidate, type CandidateSource, computeCandidates } from './candidates';
import { fetchCarriedManifest, fileBytesFrom, readCarriedManifest } from './carried-bundle';
import { type LoadedBundle, loadBundle } from './load-bundle';
import type { Manifest } from './manifest';
import { rejectManifest } from './rejected';
import { ContentUpdater } from './updater';

/** How long a start waits for the background update before it loads content. */
export const UPDATE_WAIT_MS = 10_000;

export type ContentCore = Pick<NookCore, 'checkRecord' | 'compareManifests' | 'BundleLoader'>;

/**
 * Starts the game with a loaded bundle; fails when the game could not start with it. On failure
 * the bundle is released (or, when the core trapped, dropped with that core), so the callback
 * must not keep it then.
 */
export type TryStart = (bundle: LoadedBundle, source: CandidateSource) => Promise<void>;

/** The candidate that started, with its bundle (now the caller's) and how the start went. */
export interface StartedContent extends Candidate {
  bundle: LoadedBundle;
  /** How long the start waited for the update, and whether the update had ended by then. */
  waitedMs: number;
  updateEnded: boolean;
  /** Loading the bundle that started, in milliseconds. */
  loadMs: number;
}

export interface ContentStartOptions {
  core: ContentCore;
  cache: ContentCache;
  updater: ContentUpdater;
  readCarried: () => Promise<Manifest | null>;
  report: (what: string, error: unknown) => void;
  /** Replaces the instance of the core that `core` calls, after a trap or a failed load. */
  renewCore: () => Promise<void>;
  updateWaitMs?: number;
}

/** Waits for `promise` at most `ms`; true when it settled in time. */
async function settlesWithin(promise: Promise<unknown>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<false>((resolve) => {
    timer = setTimeout(() => resolve(false), ms);
  });
  try {
    return await Promise.race([promise.then(() => true as const), late]);
  } finally {
    clearTimeout(timer);
  }
}

export async function startContent(
  options: ContentStartOptions,
  tryStart: TryStart,
): Promise<StartedContent> {
  const { core, cache, updater, readCarried, report } = options;
  const sources = { core, cache, readCarried };

  const before = await computeCandidates(sources);
  markStep('cache opened, candidates');
  const waitBegan = performance.now();
  const updateEnded = await settlesWithin(
    updater.update(before[0]?.manifest ?? null),
    options.updateWaitMs ?? UPDATE_WAIT_MS,
  );
  const waitedMs = performance.now() - waitBegan;
  markStep('update waited for');

  const failed: Manifest[] = [];
  for (const candidate of await computeCandidates(sources)) {
    const { manifest, source } = candidate;
    const what = `content start-up with the ${source === 'cache' ? 'cached' : 'carried'} bundle ${manifest.version}`;
    let outcome = await startCandidate(core, cache, candidate, tryStart);
    if ('error' in outcome && outcome.checkAgain) {
      // The core's verdict is checked once on a fresh core before it counts: a core that
      // trapped, or once in a few hundred starts in one engine judged a sound file wrongly,
      // cannot be trusted, and a good update must not be rejected for it. A second trap leaves
      // a fresh core for the next candidate.
      report(what, outcome.error);
      await options.renewCore();
      outcome = await startCandidate(core, cache, candidate, tryStart);
      if ('error' in outcome && isCoreTrap(outcome.error)) await options.renewCore();
    }
    if ('error' in outcome) {
      report(what, outcome.error);
      if (source === 'cache') failed.push(manifest);
      continue;
    }
    // Bookkeeping only: a start that succeeded stands whether or not these writes do.
    await cache.storeGood(manifest).catch(() => {});
    for (const rejected of failed) await rejectManifest(cache, core, rejected).catch(() => {});
    return { ...candidate, ...outcome, waitedMs, updateEnded };
  }
  throw new Error('no content on this device starts');
}

type CandidateOutcome =
  | { bundle: LoadedBundle; loadMs: number }
  /** `checkAgain`: the loading failed, or the core trapped; a sound core may judge otherwise. */
  | { error: unknown; checkAgain: boolean };

/** Loads one candidate and starts the game with it; its bundle is the caller's when it started. */
async function startCandidate(
  core: ContentCore,
  cache: ContentCache,
  { manifest, source }: Candidate,
  tryStart: TryStart,
): Promise<CandidateOutcome> {
  const loadBegan = performance.now();
  let bundle: LoadedBundle;
  try {
    bundle = await loadBundle(core, manifest, fileBytesFrom(cache));
  } catch (error) {
    return { error, checkAgain: true };
  }
  const loadMs = performance.now() - loadBegan;
  try {
    await tryStart(bundle, source);
  } catch (error) {
    const trapped = isCoreTrap(error);
    // A trapped core is dropped whole; asking it to free the bundle could trap again.
    if (!trapped) bundle.release();
    return { error, checkAgain: trapped };
  }
  return { bundle, loadMs };
}

/** Remembers the carried manifest once read: it cannot change while the page runs. */
export function carriedManifestOnce(
  read: () => Promise<Manifest | null>,
): () => Promise<Manifest | null> {
  let found: Manifest | null = null;
  return async () => {
    if (found) return found;
    found = await read();
    markStep('carried manifest');
    return found;
  };
}

/** What the game view holds for content: one cache, one updater, and the start-up over them. */
export interface Content {
  readonly cache: ContentCache;
  readonly updater: ContentUpdater;
  /** Content start-up; fails with "no content on this device starts". */
  start(tryStart: TryStart): Promise<StartedContent>;
  /** The result of the background update: its staged manifest, or null. */
  lastUpdate(): Promise<Manifest | null>;
}

export interface ContentOptions {
  core: ContentCore;
  /** The content server's base address (see contentServerBase). */
  serverBase: string;
  report: (what: string, error: unknown) => void;
  /** Replaces the instance of the core that `core` calls, after a trap or a failed load. */
  renewCore: () => Promise<void>;
}

export function createContent({ core, serverBase, report, renewCore }: ContentOptions): Content {
  const cache = new ContentCache();
  // Every start reads the carried manifest and opens the cache first, and neither needs the
  // core: begun here, they are under way while the core loads. Only the first read takes the
  // early fetch; one that found nothing is tried afresh by the next.
  let early: Promise<Uint8Array> | null = fetchCarriedManifest();
  early.catch(() => {});
  cache.open().catch(() => {});
  const readCarried = carriedManifestOnce(() => {
    const bytes = early ?? fetchCarriedManifest();
    early = null;
    return readCarriedManifest(core, bytes);
  });
  const updater = new ContentUpdater({
    core,
    cache,
    serverBase,
    readCarried,
    report: (error) => report('content update', error),
  });
  return {
    cache,
    updater,
    start: (tryStart) =>
      startContent({ core, cache, updater, readCarried, report, renewCore }, tryStart),
    lastUpdate: () => updater.lastUpdate(),
  };
}
