// The built game page in Chromium: it loads the core and the carried bundle, and reports a broken
// bundle by file and issue.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, loadTime, openGame, repoPath } from './harness.mjs';

const errorsOf = (messages) =>
  messages.filter(({ type }) => type === 'error' || type === 'pageerror').map(({ text }) => text);

let browser;
const cleanups = [];

before(async () => {
  built('build/web/game/index.html');
  built('build/web/bundle/manifest.json');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const cleanup of cleanups.reverse()) await cleanup();
});

describe('game page', () => {
  it('loads the carried bundle without a console error', async (t) => {
    const server = await start({ root: repoPath('build/web'), port: 0 });
    cleanups.push(() => server.close());
    const { context, messages, bundle } = await openGame(browser, server.url);
    cleanups.push(() => context.close());

    assert.deepEqual(errorsOf(messages), []);
    assert.equal(bundle, 'loaded');
    const figure = loadTime(messages);
    assert.ok(figure, 'the page prints its load time');
    t.diagnostic(`load time: ${figure.line}`);
  });

  it('reports a bundle whose palette breaks its schema, by file and issue', async (t) => {
    const dir = await mkdtemp(join(tmpdir(), 'nook-broken-'));
    cleanups.push(() => rm(dir, { recursive: true, force: true }));
    const content = join(dir, 'content');
    await cp(repoPath('content'), content, { recursive: true });
    const palettePath = join(content, 'palette.json');
    const palette = JSON.parse(await readFile(palettePath, 'utf8'));
    palette.bases[0].hex = palette.bases[0].hex.toUpperCase();
    await writeFile(palettePath, JSON.stringify(palette, null, 2));
    execFileSync(built('build/bin/nook-cli'), ['bundle', content, join(dir, 'bundle')], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });

    const server = await start({
      root: repoPath('build/web'),
      port: 0,
      bundle: join(dir, 'bundle'),
    });
    cleanups.push(() => server.close());
    const { context, messages, bundle } = await openGame(browser, server.url);
    cleanups.push(() => context.close());

    assert.equal(bundle, 'failed');
    // The carried bundle, the only candidate, is reported by file; then start-up gives up.
    const errors = errorsOf(messages);
    assert.equal(errors.length, 2, errors.join('\n---\n'));
    const [report, end] = errors;
    const marker = 'palette.json: ';
    assert.ok(report.includes(marker), report);
    assert.equal(end, 'content start-up failed: no content on this device starts');
    const issues = JSON.parse(report.slice(report.indexOf(marker) + marker.length));
    const issue = issues.find(({ path }) => JSON.stringify(path) === '["bases",0,"hex"]');
    assert.ok(issue, `an issue at bases[0].hex in ${report}`);
    assert.equal(typeof issue.message, 'string');
    assert.notEqual(issue.message, '');
    t.diagnostic(`report: ${report.replace(/\s+/g, ' ')}`);
  });
});
