// Shared pieces of the browser tests: where the build is, the system Chromium, and opening the
// game page with the desktop shell's content-security policy.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { copyFile, cp, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repoPath = (path) => fileURLToPath(new URL(`../../${path}`, import.meta.url));

/** A build output the test needs; the tests run after tools/build.sh, so a missing one is a fault. */
export function built(path) {
  const full = repoPath(path);
  if (!existsSync(full)) throw new Error(`${path} is missing: run tools/build.sh first`);
  return full;
}

/**
 * Copies the bare render page into `site` with the core built for the page: this build's, or
 * the one in `coreDir` (a folder holding nook-core.mjs and nook-core.wasm).
 */
export async function copyRenderPage(site, coreDir = built('build/wasm/core/web')) {
  await cp(repoPath('tests/e2e/render-page'), site, { recursive: true });
  await mkdir(join(site, 'core'));
  for (const file of ['nook-core.mjs', 'nook-core.wasm'])
    await copyFile(join(coreDir, file), join(site, 'core', file));
}

/** Opens the render page served at `origin` in `page` and waits until it can draw. */
export async function openRenderPage(page, origin) {
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'yes');
}

function chromiumPath() {
  if (process.env.NOOK_CHROMIUM) return process.env.NOOK_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH (or set NOOK_CHROMIUM)');
  }
}

const CHROMIUM_ARGS = [
  '--headless',
  '--disable-gpu',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
}

/** The same Chromium with its profile in `dir`, kept between launches: one context. */
export function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(),
    headless: true,
    args: CHROMIUM_ARGS,
    ...options,
  });
}

/**
 * The content-security policy the desktop shell sends with its HTML answers (shell/app/csp.cpp),
 * for the nonces it put into the page: a page that breaks it breaks in the shell too.
 */
export function shellPolicy(styleNonce, scriptNonce) {
  return [
    "default-src 'self'",
    "img-src 'self' data: blob:",
    "font-src 'self' data:",
    "media-src 'self' data: blob:",
    `style-src 'self' 'unsafe-inline' 'nonce-${styleNonce}'`,
    `script-src 'self' 'wasm-unsafe-eval' 'nonce-${scriptNonce}'`,
    "worker-src 'self' blob:",
    "connect-src 'self'",
  ].join('; ');
}

/** The shell's policy without nonces, for tests that leave the page's placeholders alone. */
export const SHELL_CSP = shellPolicy('', '').replaceAll(" 'nonce-'", '');

const STYLE_NONCE_PLACEHOLDER = '__ORRIN_STYLE_NONCE__';
const SCRIPT_NONCE_PLACEHOLDER = '__ORRIN_SCRIPT_NONCE__';

/**
 * Answers HTML documents of `target` (a page or a browser context) as the shell does: fresh
 * nonces in place of the placeholders on every answer, and the policy that admits them.
 */
export async function routeLikeShell(target) {
  await target.route('**/*', async (route) => {
    if (route.request().resourceType() !== 'document') return route.continue();
    const response = await route.fetch();
    const type = response.headers()['content-type'] ?? '';
    if (!type.startsWith('text/html')) return route.fulfill({ response });
    const style = randomBytes(16).toString('base64');
    const script = randomBytes(16).toString('base64');
    const body = (await response.text())
      .replaceAll(STYLE_NONCE_PLACEHOLDER, style)
      .replaceAll(SCRIPT_NONCE_PLACEHOLDER, script);
    const { 'content-length': _length, ...headers } = response.headers();
    await route.fulfill({
      response,
      body,
      headers: { ...headers, 'content-security-policy': shellPolicy(style, script) },
    });
  });
}

/**
 * Whether a console message is the page failing to reach a content server that the test does not
 * run: the browser's own note of the failed request, and the page's report of the failed update.
 */
export function isMissingContentServer({ type, text, url }, origin) {
  if (type !== 'error') return false;
  const api = `${origin}/api/`;
  return url?.startsWith(api) || (text.startsWith('content update failed: ') && text.includes(api));
}

/** The console messages that are errors, and the uncaught page errors, as texts. */
export const errorsOf = (messages) =>
  messages.filter(({ type }) => type === 'error' || type === 'pageerror').map(({ text }) => text);

/** Waits until the page has drawn its room and lifted the boot overlay. */
export async function waitForRoom(page, timeout = 60_000) {
  await page.waitForFunction(
    () => window.nook?.since(0).some(({ signal }) => signal.kind === 'rendered'),
    null,
    { timeout },
  );
  await page.waitForFunction(() => !document.querySelector('[data-boot]'), null, { timeout });
}

/**
 * Opens the game page in a fresh browser context, its documents answered as the shell answers.
 * Every console message and uncaught page error is kept for the test to look at (`messages`, and
 * `errors()` for the errors among them), except, when the test serves no content server (the
 * default), the page's failed attempts to reach it.
 *
 * - `contextOptions`: for the new context (viewport, touch, reduced motion).
 * - `clock`: the page runs on a controlled clock (`page.clock`) from its first script.
 * - `init`, `initArg`: a script of the test's own that runs before the page's, in every document.
 * - `webdriver: false`: the page does not see that automation drives it.
 * - `until`: what to wait for before returning: `'bundle'` (the default), until the page has said
 *   how its bundle went (`data-bundle` on <html>, also returned as `bundle`); `'room'`, until it
 *   has drawn its room and lifted the boot overlay; `'load'`, only the document's load.
 */
export async function openGame(
  browser,
  url,
  {
    timeout = 60_000,
    contentServer = false,
    contextOptions,
    clock = false,
    init,
    initArg,
    webdriver = true,
    until = 'bundle',
  } = {},
) {
  const context = await browser.newContext(contextOptions);
  if (clock) await context.clock.install();
  if (!webdriver) {
    await context.addInitScript(() =>
      Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false }),
    );
  }
  if (init) await context.addInitScript(init, initArg);
  const page = await context.newPage();
  const messages = [];
  const origin = new URL(url).origin;
  page.on('console', (message) => {
    const entry = { type: message.type(), text: message.text(), url: message.location()?.url };
    if (!contentServer && isMissingContentServer(entry, origin)) return;
    messages.push(entry);
  });
  page.on('pageerror', (error) => messages.push({ type: 'pageerror', text: String(error) }));
  await routeLikeShell(page);
  await page.goto(url);
  const errors = () => errorsOf(messages);
  if (until === 'room') await waitForRoom(page, timeout);
  else if (until === 'bundle')
    await page.waitForFunction(() => document.documentElement.dataset.bundle, null, { timeout });
  else if (until !== 'load') throw new Error(`openGame: unknown wait '${until}'`);
  const bundle = await page.evaluate(() => document.documentElement.dataset.bundle);
  return { context, page, messages, errors, bundle };
}

/** The load-time figure the page prints, in milliseconds, or undefined. */
export function loadTime(messages) {
  for (const { text } of messages) {
    const match = /^bundle \S+ loaded: .* in ([\d.]+) ms/.exec(text);
    if (match) return { ms: Number(match[1]), line: text };
  }
  return undefined;
}
