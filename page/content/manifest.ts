import type { ManifestComparison, NookCore } from '../core/nook-core';

/** A bundle's manifest, as the core's manifest check returns it. */
export interface Manifest {
  format: 1;
  version: string;
  createdAt: string;
  entry: string;
  files: ManifestFile[];
}

export interface ManifestFile {
  path: string;
  kind: 'json' | 'model' | 'texture' | 'audio';
  sha256: string;
  size: number;
}

/** What remembers a bundle that failed to start: its version and creation time. */
export interface Identity {
  version: string;
  createdAt: string;
}

export function sameIdentity(a: Identity, b: Identity): boolean {
  return a.version === b.version && a.createdAt === b.createdAt;
}

/** The core's comparison of two manifests (same files; newer). */
export type CompareManifests = (a: Manifest, b: Manifest) => ManifestComparison;

export function manifestComparer(core: Pick<NookCore, 'compareManifests'>): CompareManifests {
  return (a, b) =>
    JSON.parse(core.compareManifests(JSON.stringify(a), JSON.stringify(b))) as ManifestComparison;
}
