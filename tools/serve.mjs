#!/usr/bin/env node
// Serves the static site (build/web) on loopback for development and the end-to-end tests.
//
//   node tools/serve.mjs --root DIR --port N [--bundle DIR]
//
// --port 0 picks a free port. --bundle serves /bundle/* from another directory, so that a test
// can give the page a bundle of its own. Prints the game's address once listening.
// Also a module: start({ root, port, bundle }) → { url, origin, port, close }.

import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const HOST = '127.0.0.1';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.webp': 'image/webp',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.xml': 'application/xml; charset=utf-8',
  '.ico': 'image/x-icon',
  '.mp3': 'audio/mpeg',
  '.ogg': 'audio/ogg',
};

/** The content type of a file; bundle files are named by digest and have no extension. */
export function contentType(filePath) {
  return CONTENT_TYPES[extname(filePath).toLowerCase()] ?? 'application/octet-stream';
}

/**
 * The file under `dir` that a URL path names, or null when the path is malformed or would leave
 * `dir`. Decoded segments are checked too, so "%2e%2e" and "%2f" cannot climb out.
 */
export function fileUnder(dir, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  if (decoded.split('/').some((segment) => segment === '..')) return null;
  const base = resolve(dir);
  const file = resolve(base, '.' + (decoded.startsWith('/') ? decoded : '/' + decoded));
  return file === base || file.startsWith(base + sep) ? file : null;
}

function send(response, status, text) {
  response.writeHead(status, { 'content-type': 'text/plain; charset=utf-8' });
  response.end(text + '\n');
}

async function answer(request, response, root, bundle) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.setHeader('allow', 'GET, HEAD');
    return send(response, 405, 'method not allowed');
  }
  const { pathname } = new URL(request.url ?? '/', `http://${HOST}`);
  let file =
    bundle && pathname.startsWith('/bundle/')
      ? fileUnder(bundle, pathname.slice('/bundle'.length))
      : fileUnder(root, pathname);
  if (!file) return send(response, 404, 'not found');

  let info = await stat(file).catch(() => null);
  if (info?.isDirectory()) {
    // A directory's page takes relative addresses from the slash, so it must be asked for with one.
    if (!pathname.endsWith('/')) {
      response.writeHead(301, { location: pathname + '/' });
      return response.end();
    }
    file = resolve(file, 'index.html');
    info = await stat(file).catch(() => null);
  }
  if (!info?.isFile()) return send(response, 404, 'not found');

  const headers = {
    'content-type': contentType(file),
    'cache-control': 'no-cache',
    'accept-ranges': 'bytes',
  };
  const range = byteRange(request.headers.range, info.size);
  if (range === 'unsatisfiable') {
    response.writeHead(416, { ...headers, 'content-range': `bytes */${info.size}` });
    return response.end();
  }
  if (range) {
    headers['content-range'] = `bytes ${range.start}-${range.end}/${info.size}`;
    headers['content-length'] = range.end - range.start + 1;
  } else headers['content-length'] = info.size;
  response.writeHead(range ? 206 : 200, headers);
  if (request.method === 'HEAD') return response.end();
  createReadStream(file, range ?? {})
    .on('error', () => response.destroy())
    .pipe(response);
}

/**
 * The one byte range a Range header asks for, as { start, end } (inclusive), 'unsatisfiable'
 * when it lies past the end, or null for no header or one this server answers whole (several
 * ranges, other units, a malformed value). Media elements stream by range and some refuse a
 * source that ignores them.
 */
export function byteRange(header, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(header?.trim() ?? '');
  if (!match || (match[1] === '' && match[2] === '')) return null;
  let start;
  let end;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0) return 'unsatisfiable';
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
    if (match[2] !== '' && Number(match[2]) < start) return null;
  }
  return start >= size ? 'unsatisfiable' : { start, end };
}

/** Starts serving; resolves once listening. */
export function start({ root, port = 0, bundle } = {}) {
  if (!root) throw new Error('serve: --root is required');
  const rootDir = resolve(root);
  const bundleDir = bundle ? resolve(bundle) : undefined;
  const server = createServer((request, response) => {
    answer(request, response, rootDir, bundleDir).catch(() => {
      if (!response.headersSent) send(response, 500, 'internal error');
      else response.destroy();
    });
  });
  return new Promise((resolveStart, rejectStart) => {
    server.once('error', rejectStart);
    server.listen(port, HOST, () => {
      server.off('error', rejectStart);
      const address = server.address();
      const origin = `http://${HOST}:${address.port}`;
      resolveStart({
        url: `${origin}/game/`,
        origin,
        port: address.port,
        close: () =>
          new Promise((resolveClose) => {
            server.close(() => resolveClose());
            server.closeAllConnections();
          }),
      });
    });
  });
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`serve: ${name} needs a value`);
    if (name === '--root') options.root = value;
    else if (name === '--bundle') options.bundle = value;
    else if (name === '--port') {
      options.port = Number(value);
      if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
        throw new Error(`serve: ${value} is not a port`);
      }
    } else throw new Error(`serve: unknown option ${name}`);
  }
  return options;
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  try {
    const server = await start(parseArguments(process.argv.slice(2)));
    console.log(server.url);
    const stop = () => server.close().then(() => process.exit(0));
    process.once('SIGINT', stop);
    process.once('SIGTERM', stop);
  } catch (error) {
    console.error(error instanceof Error ? error.message : String(error));
    process.exit(2);
  }
}
