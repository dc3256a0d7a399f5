import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NookCore } from '../core/nook-core';
import { carriedAddress, fileBytesFrom, readCarriedManifest } from './carried-bundle';

const PAGE = 'http://127.0.0.1:8123/game/index.html';
const MANIFEST = {
  format: 1,
  version: '1.0.2',
  createdAt: '1970-01-01T00:00:00.000Z',
  entry: 'game.json',
  files: [{ path: 'game.json', kind: 'json', sha256: 'a'.repeat(64), size: 2 }],
};

/** A page server: address → answer. Anything else is a network failure. */
function serve(answers: Record<string, () => Response>) {
  const fetch = vi.fn(async (input: string | URL | Request) => {
    const address = String(input instanceof Request ? input.url : input);
    const answer = answers[address];
    if (!answer) throw new TypeError('Failed to fetch');
    return answer();
  });
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

/** The core's manifest check: parses, rejects what lacks `files`, drops unknown fields. */
const core: Pick<NookCore, 'checkRecord'> = {
  checkRecord(kind, text) {
    expect(kind).toBe('manifest');
    const { format, version, createdAt, entry, files } = JSON.parse(text);
    if (!Array.isArray(files)) throw new Error('[{"code":"required","path":["files"]}]');
    return JSON.stringify({ format, version, createdAt, entry, files });
  },
};

beforeEach(() => {
  (window as unknown as { happyDOM: { setURL(url: string): void } }).happyDOM.setURL(PAGE);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('carriedAddress', () => {
  it.each([
    ['http://127.0.0.1:8123/game/index.html', 'http://127.0.0.1:8123/bundle/manifest.json'],
    ['nook://app/game/', 'nook://app/bundle/manifest.json'],
  ])('resolves against the page %s', (page, address) => {
    expect(carriedAddress('/bundle/manifest.json', page)).toBe(address);
  });
});

describe('readCarriedManifest', () => {
  const address = 'http://127.0.0.1:8123/bundle/manifest.json';

  it('gives the manifest as the core checked it', async () => {
    serve({
      [address]: () => new Response(JSON.stringify({ ...MANIFEST, extra: true }), { status: 200 }),
    });
    expect(await readCarriedManifest(core)).toEqual(MANIFEST);
  });

  it.each<[string, () => Response]>([
    ['a status that is not a success', () => new Response('gone', { status: 404 })],
    ['bytes that are not UTF-8', () => new Response(new Uint8Array([0x7b, 0xff, 0xfe, 0x7d]))],
    ['text that is not JSON', () => new Response('{"format": 1,')],
    ['a manifest the core rejects', () => new Response('{"format": 1}')],
  ])('gives null, silently, for %s', async (_, answer) => {
    const error = vi.spyOn(console, 'error');
    serve({ [address]: answer });
    expect(await readCarriedManifest(core)).toBeNull();
    expect(error).not.toHaveBeenCalled();
  });

  it('gives null when the page has no server', async () => {
    serve({});
    expect(await readCarriedManifest(core)).toBeNull();
  });
});

describe('fileBytesFrom', () => {
  const sha = 'b'.repeat(64);
  const carried = `http://127.0.0.1:8123/bundle/${sha}`;

  it('takes the cache bytes first and fetches nothing', async () => {
    const fetch = serve({});
    const read = fileBytesFrom({ get: async () => new Uint8Array([1, 2]) });
    expect([...(await read(sha))]).toEqual([1, 2]);
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['lacks the file', async () => undefined],
    ['rejects', async () => Promise.reject(new Error('content cache did not open'))],
    [
      'throws',
      () => {
        throw new Error('broken');
      },
    ],
  ])('falls back to the carried file when the cache %s', async (_, get) => {
    serve({ [carried]: () => new Response(new Uint8Array([9])) });
    expect([...(await fileBytesFrom({ get })(sha))]).toEqual([9]);
  });

  it('fails with the carried address and status when neither has the file', async () => {
    serve({ [carried]: () => new Response('', { status: 404 }) });
    await expect(fileBytesFrom(null)(sha)).rejects.toThrow(`${carried}: 404`);
  });
});
