import type { Bundle, BundleSummary, NookCore } from '../core/nook-core';
import { markStep } from '../startup-steps';
import type { FileBytes } from './carried-bundle';
import type { Manifest } from './manifest';
import type { MessageTree } from './messages';

/** A bundle loaded and validated by the core, with the page's view of its files. */
export interface LoadedBundle {
  readonly manifest: Manifest;
  readonly summary: BundleSummary;
  /** The core's handle; owned by this record. */
  readonly core: Bundle;
  /** A bundle file's bytes by its bundle path. */
  read(path: string): Promise<Uint8Array>;
  /** The locale files' message trees by locale tag, for the message library. */
  messageTrees(): Record<string, MessageTree>;
  /** The bundle's locale for the user's preferred tags, most preferred first. */
  locale(preferred: readonly string[]): string;
  /** Frees the core's copy; the record must not be used afterwards. */
  release(): void;
}

interface FileRequest {
  path: string;
  sha256: string;
}

/** Marks an error with the bundle path it came from, unless the core already named one. */
function withFile(error: unknown, path: string): unknown {
  if (error instanceof Error && typeof (error as { file?: unknown }).file !== 'string') {
    (error as Error & { file: string }).file = path;
  }
  return error;
}

/**
 * Loads a bundle: the core decides each step and what it needs, the page fetches the bytes of
 * every manifest file side by side from the start. The first failure ends loading; nothing
 * partly loaded is kept.
 */
export async function loadBundle(
  core: Pick<NookCore, 'BundleLoader'>,
  manifest: Manifest,
  fileBytes: FileBytes,
): Promise<LoadedBundle> {
  const loader = new core.BundleLoader(JSON.stringify(manifest));
  let bundle: Bundle;
  try {
    // Every file is asked for at once, in the order the steps read them, so later steps' files
    // arrive while earlier ones are checked; a step waits only for its own. A failed fetch
    // counts when its step asks for it.
    const asked = new Map<string, Promise<Uint8Array>>();
    for (const { sha256 } of JSON.parse(loader.readingOrder()) as FileRequest[]) {
      if (asked.has(sha256)) continue;
      const bytes = fileBytes(sha256);
      bytes.catch(() => {});
      asked.set(sha256, bytes);
    }
    const bytesOf = (sha256: string) => asked.get(sha256) ?? fileBytes(sha256);
    while (!loader.done()) {
      const requests = JSON.parse(loader.pending()) as FileRequest[];
      const bytes = await Promise.all(
        requests.map((request) =>
          bytesOf(request.sha256).catch((error: unknown) => {
            throw withFile(error, request.path);
          }),
        ),
      );
      markStep(`${requests.length} files read`);
      bytes.forEach((b, index) => loader.provide(index, b));
      loader.advance();
      markStep('checked');
    }
    bundle = loader.take();
  } finally {
    loader.delete();
  }

  let summary: BundleSummary;
  try {
    summary = JSON.parse(bundle.summary()) as BundleSummary;
  } catch (error) {
    bundle.delete();
    throw error;
  }

  const byPath = new Map(manifest.files.map((file) => [file.path, file.sha256]));
  return {
    manifest,
    summary,
    core: bundle,
    read(path) {
      const sha256 = byPath.get(path);
      if (sha256 === undefined) return Promise.reject(new Error(`${path} is not on this device`));
      return fileBytes(sha256);
    },
    messageTrees() {
      return JSON.parse(bundle.messages()) as Record<string, MessageTree>;
    },
    locale(preferred) {
      return bundle.locale(JSON.stringify(preferred));
    },
    release() {
      bundle.delete();
    },
  };
}
