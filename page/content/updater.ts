// The content update: asks the content server for its latest bundle and, when that is newer than
// anything this device knows, downloads the missing files, checks each against its digest,
// validates the whole bundle by loading it, and stages it for a later start.
//
// Nothing from the server is stored before its digest matched, and nothing is staged before the
// whole bundle loaded. A failed update leaves everything as it was, except verified files.
import type { NookCore } from '../core/nook-core';
import type { ContentCache } from './cache';
import { availableDigests, orElse, type ReadCarriedManifest } from './candidates';
import { fileBytesFrom } from './carried-bundle';
import { fetchBytes } from './fetch-bytes';
import { loadBundle } from './load-bundle';
import { type Manifest, type ManifestFile, manifestComparer } from './manifest';
import { isRejected } from './rejected';
import { fileAddress, latestAddress } from './server';

export const LATEST_TIME_LIMIT_MS = 2500;
export const FILE_TIME_LIMIT_MS = 8000;
export const DOWNLOADERS = 4;
/** An update must have begun its last download by this long after it began. */
export const UPDATE_DEADLINE_MS = 300_000;

export type UpdaterCore = Pick<NookCore, 'checkRecord' | 'compareManifests' | 'BundleLoader'>;

export interface UpdaterOptions {
  core: UpdaterCore;
  cache: ContentCache;
  /** The content server's base address (…/api). */
  serverBase: string;
  readCarried: ReadCarriedManifest;
  /** Where a failed update is reported; it never stops anything. */
  report: (error: unknown) => void;
  now?: () => number;
}

/** Lower-case hexadecimal SHA-256 of the bytes. */
export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as BufferSource));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

export class ContentUpdater {
  private running: Promise<Manifest | null> | null = null;
  private last: Promise<Manifest | null> = Promise.resolve(null);
  private readonly now: () => number;

  constructor(private readonly options: UpdaterOptions) {
    this.now = options.now ?? (() => performance.now());
  }

  /**
   * Runs an update against the current manifest, or joins the one already running. Settles with
   * the staged manifest, or null when there was nothing to stage or the update failed.
   */
  update(current: Manifest | null): Promise<Manifest | null> {
    if (this.running) return this.running;
    const run = this.run(current)
      .catch((error: unknown) => {
        this.options.report(error);
        return null;
      })
      .finally(() => {
        if (this.running === run) this.running = null;
      });
    this.running = run;
    this.last = run;
    return run;
  }

  /** The result of the most recent update (null before any); awaits one that is running. */
  lastUpdate(): Promise<Manifest | null> {
    return this.last;
  }

  private async run(current: Manifest | null): Promise<Manifest | null> {
    const { core, cache, serverBase, readCarried } = this.options;
    const deadline = this.now() + UPDATE_DEADLINE_MS;
    const compare = manifestComparer(core);

    const latest = await this.fetchLatest();
    const staged = await orElse(cache.stagedManifest(core), null);
    const known = staged && (!current || compare(staged, current).newer) ? staged : current;
    if (known) {
      const { sameFiles, newer } = compare(latest, known);
      if (sameFiles || !newer) return null;
    }
    if (isRejected(await orElse(cache.rejectedList(), []), latest)) return null;

    const carried = await readCarried();
    const available = await availableDigests(cache, carried);
    const missing = new Map<string, ManifestFile>();
    for (const file of latest.files) {
      if (!available.has(file.sha256) && !missing.has(file.sha256)) missing.set(file.sha256, file);
    }
    // Downloads that could not be kept would be wasted: a cache that cannot open ends it here.
    if (missing.size > 0) await cache.open();
    await this.download([...missing.values()], deadline);

    // Loading is the whole validation; the decoded images are of no use to a bundle not started.
    const loaded = await loadBundle(core, latest, fileBytesFrom(cache));
    loaded.core.releaseTextures();
    loaded.release();

    await cache.storeStaged(latest);
    await this.prune(latest, carried).catch(() => {});
    return latest;
  }

  private async fetchLatest(): Promise<Manifest> {
    const bytes = await fetchBytes(latestAddress(this.options.serverBase), LATEST_TIME_LIMIT_MS);
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    const answer = JSON.parse(this.options.core.checkRecord('answer', text)) as {
      manifest: Manifest;
    };
    return answer.manifest;
  }

  /** Four downloaders share one queue; the first failure stops them all before their next file. */
  private async download(queue: ManifestFile[], deadline: number): Promise<void> {
    const { cache, serverBase } = this.options;
    let next = 0;
    let failed = false;
    const worker = async () => {
      while (!failed && next < queue.length) {
        const file = queue[next++]!;
        if (this.now() > deadline) throw new Error('content update ran out of time');
        const bytes = await fetchBytes(fileAddress(serverBase, file.sha256), FILE_TIME_LIMIT_MS);
        if ((await sha256Hex(bytes)) !== file.sha256)
          throw new Error(`${file.path}: checksum mismatch`);
        await cache.putFile({ sha256: file.sha256, bytes });
      }
    };
    const outcomes = await Promise.allSettled(
      Array.from({ length: DOWNLOADERS }, () =>
        worker().catch((error: unknown) => {
          failed = true;
          throw error;
        }),
      ),
    );
    const failure = outcomes.find((o): o is PromiseRejectedResult => o.status === 'rejected');
    if (failure) throw failure.reason;
  }

  /** Keeps the files of the new, staged and good bundles that the carried bundle lacks. */
  private async prune(latest: Manifest, carried: Manifest | null): Promise<void> {
    const { cache, core } = this.options;
    const keep = new Set<string>();
    for (const manifest of [
      latest,
      await cache.stagedManifest(core),
      await cache.goodManifest(core),
    ]) {
      for (const file of manifest?.files ?? []) keep.add(file.sha256);
    }
    for (const file of carried?.files ?? []) keep.delete(file.sha256);
    await cache.prune(keep);
  }
}
