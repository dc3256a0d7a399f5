import type { NookCore } from '../core/nook-core';
import { fetchBytes } from './fetch-bytes';
import type { Manifest } from './manifest';

/** Time limit of each carried file, the manifest included. */
export const CARRIED_FILE_TIME_LIMIT_MS = 8000;

/** Gives a bundle file's bytes by its SHA-256 digest. */
export type FileBytes = (sha256: string) => Promise<Uint8Array>;

/** What the content cache offers the loader: bytes by digest, or undefined when it lacks them. */
export interface CachedFiles {
  get(sha256: string): Promise<Uint8Array | undefined>;
}

/**
 * The address of a carried bundle file. Page paths, not file names: the desktop shell serves the
 * page under its own scheme, and the bundle sits at the same origin's /bundle/.
 */
export function carriedAddress(pagePath: string, pageAddress: string = location.href): string {
  return new URL(pagePath, pageAddress).href;
}

/**
 * The carried bundle's manifest, validated by the core; null on any failure (missing, not UTF-8,
 * not JSON, invalid), since a start-up without it simply has one candidate fewer.
 */
export async function readCarriedManifest(
  core: Pick<NookCore, 'checkRecord'>,
  bytes: Promise<Uint8Array> = fetchCarriedManifest(),
): Promise<Manifest | null> {
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(await bytes);
    return JSON.parse(core.checkRecord('manifest', text)) as Manifest;
  } catch {
    return null;
  }
}

/** The carried manifest's bytes, unchecked; they need nothing of the core to be fetched. */
export function fetchCarriedManifest(): Promise<Uint8Array> {
  return fetchBytes(carriedAddress('/bundle/manifest.json'), CARRIED_FILE_TIME_LIMIT_MS);
}

/** A carried file by digest. Carried files are trusted, so the bytes are not checked here. */
export function carriedFileBytes(sha256: string): Promise<Uint8Array> {
  return fetchBytes(carriedAddress(`/bundle/${sha256}`), CARRIED_FILE_TIME_LIMIT_MS);
}

/**
 * File bytes from the content cache when it has them, else the carried file. A cache that fails
 * counts as one that lacks the file: the carried bundle must always be able to start the game.
 */
export function fileBytesFrom(cache: CachedFiles | null): FileBytes {
  if (!cache) return carriedFileBytes;
  return async (sha256) => {
    let cached: Uint8Array | undefined;
    try {
      cached = await cache.get(sha256);
    } catch {
      cached = undefined;
    }
    return cached ?? carriedFileBytes(sha256);
  };
}
