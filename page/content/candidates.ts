import type { NookCore } from '../core/nook-core';
import type { ContentCache } from './cache';
import { type Manifest, manifestComparer } from './manifest';
import { isRejected } from './rejected';

/** `cache`: the staged or good manifest; `bundle`: the one carried by the executable. */
export type CandidateSource = 'cache' | 'bundle';

export interface Candidate {
  manifest: Manifest;
  source: CandidateSource;
}

export type ReadCarriedManifest = () => Promise<Manifest | null>;

export interface CandidateSources {
  core: Pick<NookCore, 'checkRecord' | 'compareManifests'>;
  cache: ContentCache;
  readCarried: ReadCarriedManifest;
}

/** A cache read that fails counts as one that found nothing. */
export function orElse<T>(promise: Promise<T>, fallback: T): Promise<T> {
  return promise.catch(() => fallback);
}

/** Digests whose bytes this device has: cached ones and every file of the carried bundle. */
export async function availableDigests(
  cache: ContentCache,
  carried: Manifest | null,
): Promise<Set<string>> {
  return onDevice(await orElse(cache.cachedDigests(), []), carried);
}

function onDevice(cached: readonly string[], carried: Manifest | null): Set<string> {
  const digests = new Set(cached);
  for (const file of carried?.files ?? []) digests.add(file.sha256);
  return digests;
}

/**
 * The bundles worth trying, best first: the staged one, the good one, the carried one. A cached
 * bundle qualifies only when it is complete on this device, not rejected, and no older than the
 * carried bundle (unless it is the carried bundle's twin); duplicates by files are dropped.
 */
export async function computeCandidates({
  core,
  cache,
  readCarried,
}: CandidateSources): Promise<Candidate[]> {
  const compare = manifestComparer(core);
  // The reads do not depend on one another: asked for together, they wait on the database and
  // the carried manifest once rather than one after another.
  const [carried, digests, rejected, staged, good] = await Promise.all([
    readCarried(),
    orElse(cache.cachedDigests(), []),
    orElse(cache.rejectedList(), []),
    orElse(cache.stagedManifest(core), null),
    orElse(cache.goodManifest(core), null),
  ]);
  const available = onDevice(digests, carried);
  const cached = [staged, good];

  const found: Candidate[] = [];
  for (const manifest of cached) {
    if (!manifest || isRejected(rejected, manifest)) continue;
    if (!manifest.files.every((file) => available.has(file.sha256))) continue;
    if (carried) {
      const { sameFiles, newer } = compare(manifest, carried);
      if (!newer && !sameFiles) continue;
    }
    found.push({ manifest, source: 'cache' });
  }
  if (carried) found.push({ manifest: carried, source: 'bundle' });

  return found.filter(
    (candidate, index) =>
      !found
        .slice(0, index)
        .some((earlier) => compare(earlier.manifest, candidate.manifest).sameFiles),
  );
}
