import { describe, expect, it } from 'vitest';
import type { Bundle, BundleLoader, NookCore } from '../core/nook-core';
import type { Manifest } from './manifest';
import { loadBundle } from './load-bundle';

const sha = (c: string) => c.repeat(64);
const MANIFEST: Manifest = {
  format: 1,
  version: '1.0.2',
  createdAt: '1970-01-01T00:00:00.000Z',
  entry: 'game.json',
  files: [
    { path: 'game.json', kind: 'json', sha256: sha('1'), size: 1 },
    { path: 'palette.json', kind: 'json', sha256: sha('2'), size: 1 },
    { path: 'textures/t000.png', kind: 'texture', sha256: sha('3'), size: 1 },
    { path: 'textures/t001.png', kind: 'texture', sha256: sha('4'), size: 1 },
  ],
};
const pathOf = (digest: string) => MANIFEST.files.find((f) => f.sha256 === digest)!.path;
const sha256Of = (path: string) => MANIFEST.files.find((f) => f.path === path)!.sha256;

/** Bytes that name their file, so a test can see which bytes reached which index. */
const bytesOf = (path: string) => new TextEncoder().encode(path);

interface StubOptions {
  steps?: string[][];
  failAt?: number; // advance() of this step throws
  summary?: () => string;
  order?: string[]; // what readingOrder() gives
}

/** A core whose loader walks through `steps` and writes down every call. */
function stubCore({
  steps = [['game.json'], ['palette.json'], ['textures/t000.png', 'textures/t001.png']],
  failAt,
  summary,
  order = MANIFEST.files.map((f) => f.path),
}: StubOptions = {}) {
  const log: string[] = [];
  // Only what loading uses; the rules the bundle also carries are not reached here.
  const bundle = {
    summary:
      summary ??
      (() =>
        JSON.stringify({
          version: '1.0.2',
          createdAt: MANIFEST.createdAt,
          files: 4,
          textures: 2,
          rooms: 1,
          locales: 1,
        })),
    delete: () => log.push('bundle.delete'),
  } as Partial<Bundle> as Bundle;
  class Loader implements BundleLoader {
    step = 0;
    provided: (string | undefined)[] = [];
    constructor(text: string) {
      expect(JSON.parse(text)).toEqual(MANIFEST);
      log.push('new');
    }
    readingOrder() {
      return JSON.stringify(order.map((path) => ({ path, sha256: sha256Of(path) })));
    }
    pending() {
      const paths = steps[this.step]!;
      this.provided = paths.map(() => undefined);
      return JSON.stringify(
        paths.map((path) => ({
          path,
          sha256: sha256Of(path),
        })),
      );
    }
    provide(index: number, bytes: Uint8Array) {
      const path = new TextDecoder().decode(bytes);
      log.push(`provide ${index} ${path}`);
      this.provided[index] = path;
    }
    advance() {
      expect(this.provided).toEqual(steps[this.step]);
      log.push(`advance ${this.step}`);
      if (this.step === failAt) {
        throw Object.assign(new Error('[\n  {\n    "code": "pattern"\n  }\n]'), {
          file: steps[this.step]![0],
        });
      }
      this.step++;
    }
    done() {
      return this.step === steps.length;
    }
    take() {
      log.push('take');
      return bundle;
    }
    delete() {
      log.push('loader.delete');
    }
  }
  const core = { BundleLoader: Loader } as unknown as Pick<NookCore, 'BundleLoader'>;
  return { core, log };
}

/** Serves bytes by digest; later files of a step answer first, to catch index mix-ups. */
function files(fail?: string) {
  const asked: string[] = [];
  const fileBytes = (digest: string) => {
    asked.push(pathOf(digest));
    const path = pathOf(digest);
    const delay = 20 - asked.length * 5;
    return new Promise<Uint8Array>((resolve, reject) =>
      setTimeout(
        () =>
          path === fail
            ? reject(new Error(`http://127.0.0.1/bundle/${digest}: 404`))
            : resolve(bytesOf(path)),
        Math.max(delay, 0),
      ),
    );
  };
  return { fileBytes, asked };
}

describe('loadBundle', () => {
  it('runs every step with its files at their indices, then takes the bundle', async () => {
    const { core, log } = stubCore();
    const { fileBytes } = files();
    const loaded = await loadBundle(core, MANIFEST, fileBytes);
    expect(log).toEqual([
      'new',
      'provide 0 game.json',
      'advance 0',
      'provide 0 palette.json',
      'advance 1',
      'provide 0 textures/t000.png',
      'provide 1 textures/t001.png',
      'advance 2',
      'take',
      'loader.delete',
    ]);
    expect(loaded.summary).toMatchObject({ version: '1.0.2', files: 4 });
    expect(loaded.manifest).toBe(MANIFEST);
  });

  it('fetches every file side by side from the start, whatever the steps', async () => {
    const { core } = stubCore({ steps: [['textures/t000.png', 'textures/t001.png', 'game.json']] });
    let inFlight = 0;
    let most = 0;
    await loadBundle(core, MANIFEST, async (digest) => {
      most = Math.max(most, ++inFlight);
      await new Promise((resolve) => setTimeout(resolve, 5));
      inFlight--;
      return bytesOf(pathOf(digest));
    });
    expect(most).toBe(MANIFEST.files.length);
  });

  it('asks for the files in the order the core says the steps read them', async () => {
    const order = ['game.json', 'textures/t001.png', 'palette.json', 'textures/t000.png'];
    const { core } = stubCore({ order });
    const { fileBytes, asked } = files();
    await loadBundle(core, MANIFEST, fileBytes);
    expect(asked).toEqual(order);
  });

  it('fails with the core failure of a step and deletes the loader', async () => {
    const { core, log } = stubCore({ failAt: 1 });
    const error = await loadBundle(core, MANIFEST, files().fileBytes).catch((e: unknown) => e);
    expect(error).toMatchObject({
      file: 'palette.json',
      message: expect.stringContaining('"pattern"'),
    });
    expect(log.slice(-2)).toEqual(['advance 1', 'loader.delete']);
    expect(log).not.toContain('take');
  });

  it('names the file whose bytes could not be had, and advances no further', async () => {
    const { core, log } = stubCore();
    const error = await loadBundle(core, MANIFEST, files('textures/t001.png').fileBytes).catch(
      (e: unknown) => e,
    );
    expect(error).toMatchObject({
      file: 'textures/t001.png',
      message: `http://127.0.0.1/bundle/${sha('4')}: 404`,
    });
    expect(log).not.toContain('advance 2');
    expect(log.at(-1)).toBe('loader.delete');
  });

  it('releases the bundle when its summary cannot be read', async () => {
    const { core, log } = stubCore({ summary: () => 'not json' });
    await expect(loadBundle(core, MANIFEST, files().fileBytes)).rejects.toThrow(SyntaxError);
    expect(log.slice(-2)).toEqual(['loader.delete', 'bundle.delete']);
  });
});

describe('LoadedBundle.read', () => {
  it('gives a manifest file by its path, and refuses a path not on the manifest', async () => {
    const { core } = stubCore();
    const { fileBytes, asked } = files();
    const loaded = await loadBundle(core, MANIFEST, fileBytes);
    asked.length = 0;
    expect(new TextDecoder().decode(await loaded.read('palette.json'))).toBe('palette.json');
    expect(asked).toEqual(['palette.json']);
    await expect(loaded.read('rooms/attic.json')).rejects.toThrow(
      new Error('rooms/attic.json is not on this device'),
    );
  });
});
