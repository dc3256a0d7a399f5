// Shared by the content unit tests: the real core (decisions about manifests are the core's, so
// the tests ask it rather than a stand-in), bundles made of the shipped content files, a fake
// content server, and a fresh IndexedDB.
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
// The IDB classes as globals (idb checks requests with instanceof); each test gets its own factory.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { vi } from 'vitest';
import type { NookCore, NookCoreFactory } from '../core/nook-core';
import type { Manifest, ManifestFile } from './manifest';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const repo = (path: string) => resolve(root, path);

let core: Promise<NookCore> | undefined;

/** The core as built for the page; the unit tests run after tools/build.sh. */
export function realCore(): Promise<NookCore> {
  const script = repo('build/wasm/core/web/nook-core.mjs');
  if (!existsSync(script)) throw new Error('build/wasm is missing: run tools/build.sh first');
  core ??= import(/* @vite-ignore */ script).then(({ default: create }) =>
    (create as NookCoreFactory)({
      wasmBinary: readFileSync(repo('build/wasm/core/web/nook-core.wasm')),
    } as never),
  );
  return core;
}

export const sha256Of = (bytes: Uint8Array) => createHash('sha256').update(bytes).digest('hex');

export const bytesOf = (text: string) => new TextEncoder().encode(text);

export interface Fixture {
  manifest: Manifest;
  /** Bytes by digest. */
  files: Map<string, Uint8Array>;
}

// A game description of the least a bundle needs, so these tests do not follow the shipped
// content as it grows.
const GAME = JSON.stringify({
  format: 1,
  title: 'Test',
  resolution: { width: 64, height: 64 },
  palette: 'palette.json',
  locales: { 'en-US': 'locales/en-us.json' },
  startRoom: 'none',
  rooms: {},
});

/**
 * A small bundle: a game description, the shipped palette and English texts, plus `extra` files
 * that nothing loads (they only need downloading). `english` replaces the locale file's text.
 */
export function bundle({
  version = '1.0.2',
  createdAt = '1970-01-01T00:00:00.000Z',
  extra = [] as string[],
  english,
}: { version?: string; createdAt?: string; extra?: string[]; english?: string } = {}): Fixture {
  const sources: [string, Uint8Array][] = [
    ['game.json', bytesOf(GAME)],
    [
      'locales/en-us.json',
      english === undefined ? readFileSync(repo('content/locales/en-us.json')) : bytesOf(english),
    ],
    ['palette.json', readFileSync(repo('content/palette.json'))],
    ...extra.map((name): [string, Uint8Array] => [`notes/${name}.json`, bytesOf(`"${name}"`)]),
  ];
  const files = new Map<string, Uint8Array>();
  const entries: ManifestFile[] = sources.map(([path, bytes]) => {
    const sha256 = sha256Of(bytes);
    files.set(sha256, new Uint8Array(bytes));
    return { path, kind: 'json', sha256, size: bytes.length };
  });
  entries.sort((a, b) => (a.path < b.path ? -1 : 1));
  return { manifest: { format: 1, version, createdAt, entry: 'game.json', files: entries }, files };
}

export const PAGE_ORIGIN = 'http://127.0.0.1:8123';
export const API = `${PAGE_ORIGIN}/api`;

export function answerOf(manifest: Manifest) {
  return JSON.stringify({
    latest: { version: manifest.version, publishedAt: '2030-01-01T00:00:00.000Z' },
    manifest,
  });
}

export interface FakeServer {
  /** Every address asked for, in order. */
  asked: string[];
  /** Addresses under /api/content/files/ that were asked for, as digests. */
  downloads(): string[];
  /** Overrides what one address answers. */
  answers: Map<string, () => Response | Promise<Response>>;
}

/**
 * A page origin that carries `carried` under /bundle/ and publishes `published` under /api/;
 * anything else is a network failure.
 */
export function serve({ carried, published }: { carried?: Fixture; published?: Fixture }) {
  const answers = new Map<string, () => Response | Promise<Response>>();
  const asked: string[] = [];
  if (carried) {
    answers.set(`${PAGE_ORIGIN}/bundle/manifest.json`, () => Response.json(carried.manifest));
    for (const [sha, bytes] of carried.files) {
      answers.set(`${PAGE_ORIGIN}/bundle/${sha}`, () => new Response(bytes.slice()));
    }
  }
  if (published) {
    answers.set(`${API}/content/latest`, () => new Response(answerOf(published.manifest)));
    for (const [sha, bytes] of published.files) {
      answers.set(`${API}/content/files/${sha}`, () => new Response(bytes.slice()));
    }
  }
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: string | URL | Request, init?: RequestInit) => {
      const address = String(input instanceof Request ? input.url : input);
      asked.push(address);
      const answer = answers.get(address);
      if (!answer) throw new TypeError('Failed to fetch');
      // An answer that takes its time still gives way to the caller's abort.
      return await new Promise<Response>((resolve, reject) => {
        init?.signal?.addEventListener('abort', () => reject(init.signal!.reason));
        Promise.resolve(answer()).then(resolve, reject);
      });
    }),
  );
  const prefix = `${API}/content/files/`;
  return {
    asked,
    answers,
    downloads: () => asked.filter((a) => a.startsWith(prefix)).map((a) => a.slice(prefix.length)),
  } satisfies FakeServer;
}

/** A fresh, empty IndexedDB for one test. */
export function freshIndexedDB(): IDBFactory {
  const factory = new IDBFactory();
  vi.stubGlobal('indexedDB', factory);
  return factory;
}

/** Points the page (happy-dom) at the test origin. */
export function atTestPage(): void {
  (window as unknown as { happyDOM: { setURL(url: string): void } }).happyDOM.setURL(
    `${PAGE_ORIGIN}/game/index.html`,
  );
}
