// The development and test server: content types, index pages, the bundle override, and that
// no request reaches a file outside its root.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { repoPath } from './harness.mjs';

/** A GET (or other method) with the path sent exactly as given, unlike fetch, which normalises. */
function raw(origin, path, method = 'GET', headers = {}) {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve, reject) => {
    const req = request({ hostname, port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () =>
        resolve({
          status: response.statusCode,
          headers: response.headers,
          body: Buffer.concat(chunks).toString('utf8'),
        }),
      );
    });
    req.on('error', reject);
    req.end();
  });
}

const SHA = 'c'.repeat(64);
let dir;
let server;

before(async () => {
  dir = await mkdtemp(join(tmpdir(), 'nook-serve-'));
  const files = {
    'secret.txt': 'SECRET',
    'web/index.html': 'root page',
    'web/game/index.html': 'game page',
    'web/assets/a.js': '',
    'web/assets/a.mjs': '',
    'web/assets/a.css': '',
    'web/assets/a.json': '{}',
    'web/assets/a.wasm': '',
    'web/assets/a.png': '',
    'web/assets/a.svg': '',
    'web/assets/a.woff2': '',
    'web/bundle/manifest.json': '{"carried": true}',
    [`web/bundle/${SHA}`]: 'carried bytes',
    'web/empty/.keep': '',
    'other/manifest.json': '{"other": true}',
    [`other/${SHA}`]: 'other bytes',
  };
  for (const [path, text] of Object.entries(files)) {
    await mkdir(join(dir, path, '..'), { recursive: true });
    await writeFile(join(dir, path), text);
  }
  server = await start({ root: join(dir, 'web'), port: 0 });
});

after(async () => {
  await server?.close();
  await rm(dir, { recursive: true, force: true });
});

describe('serve', () => {
  it('answers on loopback with the game address', () => {
    assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/game\/$/);
  });

  it('names the content type of each kind of file', async () => {
    const table = [
      ['/assets/a.js', 'text/javascript; charset=utf-8'],
      ['/assets/a.mjs', 'text/javascript; charset=utf-8'],
      ['/assets/a.css', 'text/css; charset=utf-8'],
      ['/assets/a.json', 'application/json; charset=utf-8'],
      ['/assets/a.wasm', 'application/wasm'],
      ['/assets/a.png', 'image/png'],
      ['/assets/a.svg', 'image/svg+xml'],
      ['/assets/a.woff2', 'font/woff2'],
      ['/game/', 'text/html; charset=utf-8'],
      [`/bundle/${SHA}`, 'application/octet-stream'],
    ];
    for (const [path, type] of table) {
      const { status, headers } = await raw(server.origin, path);
      assert.equal(status, 200, path);
      assert.equal(headers['content-type'], type, path);
    }
  });

  it('serves index pages and sends a directory without its slash to it', async () => {
    assert.equal((await raw(server.origin, '/')).body, 'root page');
    assert.equal((await raw(server.origin, '/game/')).body, 'game page');
    assert.equal((await raw(server.origin, '/game/?x=1')).body, 'game page');
    const moved = await raw(server.origin, '/game');
    assert.equal(moved.status, 301);
    assert.equal(moved.headers.location, '/game/');
  });

  it('answers a byte range with 206, one past the end with 416, and anything else whole', async () => {
    const path = `/bundle/${SHA}`; // "carried bytes", 13 bytes
    const table = [
      ['bytes=0-6', 206, 'carried', 'bytes 0-6/13'],
      ['bytes=8-', 206, 'bytes', 'bytes 8-12/13'],
      ['bytes=-5', 206, 'bytes', 'bytes 8-12/13'],
      ['bytes=8-99', 206, 'bytes', 'bytes 8-12/13'],
      ['bytes=13-', 416, '', 'bytes */13'],
      ['bytes=-0', 416, '', 'bytes */13'],
      ['bytes=0-1,4-5', 200, 'carried bytes', undefined],
      ['bytes=5-2', 200, 'carried bytes', undefined],
      ['items=0-1', 200, 'carried bytes', undefined],
    ];
    for (const [range, status, body, contentRange] of table) {
      const answer = await raw(server.origin, path, 'GET', { range });
      assert.equal(answer.status, status, range);
      assert.equal(answer.body, body, range);
      assert.equal(answer.headers['content-range'], contentRange, range);
    }
    assert.equal((await raw(server.origin, path)).headers['accept-ranges'], 'bytes');
  });

  it('answers 404 for what is not there', async () => {
    for (const path of ['/nothing.js', '/empty/', '/game/index.html/x']) {
      assert.equal((await raw(server.origin, path)).status, 404, path);
    }
  });

  it('never serves a file outside its root', async () => {
    const attempts = [
      '/../secret.txt',
      '/%2e%2e/secret.txt',
      '/..%2fsecret.txt',
      '/assets/..%2f..%2fsecret.txt',
      '/%2e%2e%2f%2e%2e%2fsecret.txt',
      '/..%5csecret.txt',
      `/${encodeURIComponent(join(dir, 'secret.txt'))}`,
      '/%00',
      '/%E0%A4%A',
    ];
    for (const path of attempts) {
      const { status, body } = await raw(server.origin, path);
      assert.ok(status === 404 || status === 400, `${path}: ${status}`);
      assert.ok(!body.includes('SECRET'), path);
    }
  });

  it('answers HEAD without a body and refuses other methods', async () => {
    const head = await raw(server.origin, '/game/', 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String('game page'.length));
    assert.equal(head.body, '');
    assert.equal((await raw(server.origin, '/game/', 'POST')).status, 405);
  });

  it('serves /bundle/ from another directory when asked to', async () => {
    const other = await start({ root: join(dir, 'web'), port: 0, bundle: join(dir, 'other') });
    try {
      assert.equal((await raw(other.origin, `/bundle/${SHA}`)).body, 'other bytes');
      assert.equal((await raw(other.origin, '/bundle/manifest.json')).body, '{"other": true}');
      assert.equal((await raw(other.origin, '/bundle/../secret.txt')).status, 404);
      assert.equal((await raw(other.origin, '/game/')).body, 'game page');
    } finally {
      await other.close();
    }
  });

  it('prints exactly its address as a command', async () => {
    const child = spawn(
      process.execPath,
      [repoPath('tools/serve.mjs'), '--root', join(dir, 'web'), '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    try {
      const line = await new Promise((resolve, reject) => {
        let text = '';
        child.stdout.on('data', (chunk) => {
          text += chunk;
          if (text.includes('\n')) resolve(text);
        });
        child.once('exit', (code) => reject(new Error(`serve exited with ${code}`)));
      });
      assert.match(line, /^http:\/\/127\.0\.0\.1:\d+\/game\/\n$/);
      const origin = new URL(line.trim()).origin;
      assert.equal((await raw(origin, '/game/')).body, 'game page');
    } finally {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      if (child.exitCode === null) child.kill('SIGTERM');
      await exited;
    }
  });
});
