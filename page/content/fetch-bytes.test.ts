// @vitest-environment node
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { fetchBytes } from './fetch-bytes';

// A real loopback server, so that the abort reaches a real connection and a real body stream.
let server: Server;
let origin: string;

beforeAll(async () => {
  server = createServer((request, response) => {
    switch (request.url) {
      case '/bytes':
        response.end(Buffer.from([0, 1, 2, 250, 255]));
        break;
      case '/missing':
        response.writeHead(404).end('no such file');
        break;
      case '/broken':
        response.writeHead(503).end();
        break;
      case '/silent':
        break; // never answers
      case '/stalls':
        // Headers and part of the body, then nothing.
        response.writeHead(200, { 'content-length': '100' });
        response.write('partial');
        break;
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

describe('fetchBytes', () => {
  it('gives the whole body as bytes', async () => {
    const bytes = await fetchBytes(`${origin}/bytes`, 2000);
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual([0, 1, 2, 250, 255]);
  });

  it.each([
    ['/missing', 404],
    ['/broken', 503],
  ])('fails a %s answer with its address and status', async (path, status) => {
    await expect(fetchBytes(`${origin}${path}`, 2000)).rejects.toThrow(
      new Error(`${origin}${path}: ${status}`),
    );
  });

  // A fetch that hung would never settle: the rejection itself shows the limit cut it off. How soon
  // is not asserted, since a loaded machine delays timers arbitrarily.
  it.each(['/silent', '/stalls'])('aborts %s when the time limit passes', async (path) => {
    await expect(fetchBytes(`${origin}${path}`, 150)).rejects.toThrow(
      `${origin}${path}: no answer within 150 ms`,
    );
  });

  it('clears its time-limit timer whether it succeeds or fails', async () => {
    const set = vi.spyOn(globalThis, 'setTimeout');
    const clear = vi.spyOn(globalThis, 'clearTimeout');
    try {
      await fetchBytes(`${origin}/bytes`, 4321);
      await fetchBytes(`${origin}/missing`, 4321).catch(() => {});
      await fetchBytes('http://127.0.0.1:1/refused', 4321).catch(() => {});
      const ours = set.mock.calls
        .map((call, index) => [call[1], set.mock.results[index]?.value] as const)
        .filter(([delay]) => delay === 4321)
        .map(([, handle]) => handle);
      expect(ours).toHaveLength(3);
      const cleared = clear.mock.calls.map((call) => call[0]);
      for (const handle of ours) expect(cleared).toContain(handle);
    } finally {
      set.mockRestore();
      clear.mockRestore();
    }
  });
});
