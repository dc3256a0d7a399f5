import type { NookCore } from '../core/nook-core';
import { type Identity, type Manifest, manifestComparer, sameIdentity } from './manifest';

export type { Identity };

/** The records of the content cache that rejecting a bundle reads and writes. */
export interface RejectedStore {
  rejectedList(): Promise<Identity[]>;
  storeRejected(list: readonly Identity[]): Promise<void>;
  stagedManifest(core: Pick<NookCore, 'checkRecord'>): Promise<Manifest | null>;
  storeStaged(manifest: Manifest | null): Promise<void>;
}

/** Entries kept in the rejected list; the oldest go first. */
export const REJECTED_LIMIT = 8;

/**
 * The rejected list as stored, read leniently: a single value counts as a list of one, and only
 * entries with a text version and a text creation time are kept.
 */
export function rejectedFrom(stored: unknown): Identity[] {
  if (stored === undefined || stored === null) return [];
  const list: unknown[] = Array.isArray(stored) ? stored : [stored];
  return list.flatMap((entry) => {
    if (typeof entry !== 'object' || entry === null) return [];
    const { version, createdAt } = entry as Record<string, unknown>;
    return typeof version === 'string' && typeof createdAt === 'string'
      ? [{ version, createdAt }]
      : [];
  });
}

export function isRejected(list: readonly Identity[], manifest: Identity): boolean {
  return list.some((entry) => sameIdentity(entry, manifest));
}

/**
 * Remembers a bundle that failed to start, so it is neither a candidate nor downloaded again;
 * a staged bundle with the same files stops being staged.
 */
export async function rejectManifest(
  cache: RejectedStore,
  core: Pick<NookCore, 'checkRecord' | 'compareManifests'>,
  manifest: Manifest,
): Promise<void> {
  const list = await cache.rejectedList();
  if (!isRejected(list, manifest)) {
    await cache.storeRejected([...list, manifest].slice(-REJECTED_LIMIT));
  }
  const staged = await cache.stagedManifest(core);
  if (staged && manifestComparer(core)(staged, manifest).sameFiles) await cache.storeStaged(null);
}
