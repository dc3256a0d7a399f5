// The game page's frame and boot overlay in Chromium, with the game script kept from running so
// that the overlay stays: its pixel scene cell by cell, its animations, the reduced-motion rule,
// and the watchdog's "Reload" after 30 s.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, repoPath, routeLikeShell } from './harness.mjs';

// The scene's cells by colour, painted in this order; each group is [x0, x1, y0, y1], inclusive.
const span = (x0, x1, y0, y1 = y0) => [x0, x1, y0, y1];
const cell = (x, y) => [x, x, y, y];
const column = (x, y0, y1) => [x, x, y0, y1];
const right = (groups) => groups.map(([x0, x1, y0, y1]) => [x0 + 1, x1 + 1, y0, y1]);
const SCENE = [
  ['#c47a5e', [span(0, 47, 0, 35)]],
  ['#b06a50', [0, 6, 12, 18, 24, 30, 36, 42].map((x) => column(x, 0, 35))],
  ['#121a38', [span(12, 35, 4, 8)]],
  ['#16224a', [span(12, 35, 9, 13)]],
  ['#1c2a58', [span(12, 35, 14, 18)]],
  ['#2a4072', [span(12, 35, 19, 25)]],
  ['#0a0e20', [span(17, 23, 21), span(13, 27, 22), span(31, 35, 22), span(12, 35, 23, 25)]],
  ['#e8b850', [span(27, 28, 23, 24)]],
  ['#f6eec4', [span(30, 31, 6), span(29, 32, 7), span(29, 31, 8), span(30, 31, 9)]],
  ['#e0d6a8', [span(31, 32, 7), cell(31, 8)]],
  [
    '#e8e8c4',
    [cell(14, 6), cell(19, 8), cell(25, 5), cell(16, 12), cell(34, 12), cell(22, 17), cell(14, 18)],
  ],
  [
    '#ece0c0',
    [
      span(11, 36, 3),
      span(11, 36, 26),
      column(11, 3, 26),
      column(36, 3, 26),
      span(23, 24, 4, 25),
      span(12, 35, 13),
    ],
  ],
  ['#a83a44', [span(7, 10, 2, 28), span(37, 40, 2, 28)]],
  ['#782630', [8, 10, 38, 40].map((x) => column(x, 2, 28))],
  ['#e0b45a', [span(6, 41, 1)]],
  ['#a86e40', [span(9, 38, 26, 27)]],
  ['#5a3420', [span(9, 38, 28)]],
  [
    '#a2a3ae',
    right([span(20, 25, 18, 19), span(21, 24, 20), span(20, 25, 21), span(19, 26, 22, 24)]),
  ],
  [
    '#62636f',
    right([
      cell(19, 15),
      cell(26, 15),
      span(19, 20, 16),
      span(25, 26, 16),
      span(19, 26, 17),
      cell(19, 18),
      cell(26, 18),
      cell(19, 19),
      cell(26, 19),
      cell(20, 20),
      cell(25, 20),
      cell(19, 21),
      cell(26, 21),
      cell(18, 22),
      cell(27, 22),
      cell(18, 23),
      cell(27, 23),
      cell(18, 24),
      cell(27, 24),
      span(19, 26, 25),
    ]),
  ],
  // Tail, frame A: frame B is hidden when motion is reduced.
  ['#62636f', right([cell(30, 23), cell(30, 24), span(28, 29, 25)])],
];
const WINDOW = { x: 3, y: 0, width: 42, height: 30 };
const CELL_PX = 10;

function expectedCells() {
  const grid = Array.from({ length: 36 }, () => Array(48).fill(''));
  for (const [colour, groups] of SCENE) {
    for (const [x0, x1, y0, y1] of groups) {
      for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) grid[y][x] = colour;
    }
  }
  return grid;
}

let browser;
let server;

before(async () => {
  built('build/web/game/index.html');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const CLOCK_START = Date.parse('2026-03-01T12:00:00Z');

/** The game page with its game script kept away, so that only the page's own markup runs. */
async function overlayOnly({ reducedMotion = 'no-preference', clock = false } = {}) {
  const context = await browser.newContext({ reducedMotion, deviceScaleFactor: 1 });
  if (clock) {
    // An installed clock runs with the real one: held still from the page's first script, only
    // the test's own steps move it, however long a loaded machine takes to open the page. It may
    // not be held at a time already past, so it is held a minute on.
    await context.clock.install({ time: CLOCK_START });
    await context.clock.pauseAt(CLOCK_START + 60_000);
  }
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => {
    // The game script's refused request is the test's own doing.
    if (m.type() === 'error' && !m.location()?.url?.includes('/assets/game/'))
      errors.push(m.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await routeLikeShell(page);
  await page.route('**/assets/game/**', (route) => route.abort());
  await page.goto(server.url);
  return { context, page, errors };
}

describe('game page frame and boot overlay', () => {
  it('has the page frame and draws the scene cell by cell at first paint', async (t) => {
    const { context, page, errors } = await overlayOnly({ reducedMotion: 'reduce' });
    t.after(() => context.close());

    const frame = await page.evaluate(() => {
      const meta = (name) => document.querySelector(`meta[name="${name}"]`)?.content;
      const body = getComputedStyle(document.body);
      const scene = document.querySelector('[data-boot] svg');
      return {
        lang: document.documentElement.lang,
        title: document.title,
        description: meta('description'),
        scheme: meta('color-scheme'),
        theme: meta('theme-color'),
        viewport: meta('viewport'),
        bodyClass: document.body.className,
        background: body.backgroundColor,
        colour: body.color,
        overflow: [body.overflow, getComputedStyle(document.getElementById('app')).overflow],
        touch: body.touchAction,
        select: body.userSelect,
        label: scene.getAttribute('aria-label'),
        role: scene.getAttribute('role'),
        animations: document.getAnimations().length,
        overlay: (({ position, zIndex, pointerEvents }) => ({ position, zIndex, pointerEvents }))(
          getComputedStyle(document.querySelector('[data-boot]')),
        ),
      };
    });
    assert.deepEqual(frame, {
      lang: 'en',
      title: 'Mossmellow',
      description: 'Play Mossmellow in your browser.',
      scheme: 'dark',
      theme: '#121214',
      viewport:
        'width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no, viewport-fit=cover',
      bodyClass: 'orrin-page',
      background: 'rgb(18, 18, 20)',
      colour: 'rgb(232, 228, 220)',
      overflow: ['hidden', 'hidden'],
      touch: 'manipulation',
      select: 'none',
      label: 'Loading Mossmellow',
      role: 'img',
      animations: 0,
      overlay: { position: 'fixed', zIndex: '10', pointerEvents: 'none' },
    });

    // At the default size the scene is min(64 % of the width, 288 px) wide.
    const width = await page.evaluate(
      () => document.querySelector('.boot-scene').getBoundingClientRect().width,
    );
    assert.equal(width, Math.min(0.64 * page.viewportSize().width, 288));

    // Ten pixels a cell, then every cell's centre against the table.
    const box = await page.evaluate((px) => {
      const scene = document.querySelector('.boot-scene');
      scene.style.width = `${px}px`;
      const { x, y, width, height } = scene.getBoundingClientRect();
      return { x, y, width, height };
    }, WINDOW.width * CELL_PX);
    assert.deepEqual([box.width, box.height], [WINDOW.width * CELL_PX, WINDOW.height * CELL_PX]);
    const shot = await page.screenshot({ clip: box, animations: 'disabled' });
    const seen = await page.evaluate(
      async ({ png, cells, px }) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const { data } = context.getImageData(0, 0, image.width, image.height);
        const hex = (i) =>
          '#' + [0, 1, 2].map((c) => data[i + c].toString(16).padStart(2, '0')).join('');
        return Array.from({ length: cells.height }, (_, y) =>
          Array.from({ length: cells.width }, (_, x) =>
            hex(((y * px + px / 2) * image.width + x * px + px / 2) * 4),
          ),
        );
      },
      { png: shot.toString('base64'), cells: WINDOW, px: CELL_PX },
    );
    const expected = expectedCells();
    const wrong = [];
    for (let y = 0; y < WINDOW.height; y++) {
      for (let x = 0; x < WINDOW.width; x++) {
        const want = expected[WINDOW.y + y][WINDOW.x + x];
        if (seen[y][x] !== want)
          wrong.push(`(${WINDOW.x + x},${WINDOW.y + y}) ${seen[y][x]} not ${want}`);
      }
    }
    assert.deepEqual(wrong, []);
    assert.deepEqual(errors, []);
  });

  it('animates in steps: stars, the lit window, the tail and the dots', async (t) => {
    const { context, page } = await overlayOnly();
    t.after(() => context.close());
    // Every animation put at one moment of its own timeline (delays included), then read.
    const at = (ms) =>
      page.evaluate((ms) => {
        for (const animation of document.getAnimations()) {
          animation.pause();
          animation.currentTime = ms;
        }
        const opacity = (selector) => getComputedStyle(document.querySelector(selector)).opacity;
        const dots = [...document.querySelectorAll('.boot-dots i')];
        return {
          stars: [
            '.boot-star:not(.boot-star-1):not(.boot-star-2)',
            '.boot-star-1',
            '.boot-star-2',
          ].map(opacity),
          lit: opacity('.boot-lit'),
          tail: [opacity('.boot-tail-a'), opacity('.boot-tail-b')],
          dots: dots.map((dot) => getComputedStyle(dot).backgroundColor),
        };
      }, ms);
    const on = 'rgb(217, 164, 65)';
    const off = 'rgb(52, 52, 60)';
    // Phase 1 runs 0.8 s and phase 2 1.6 s ahead; the second and third dots start 0.4 s and 0.8 s
    // late, so before they start they show their resting colour.
    const cases = [
      [0, { stars: ['1', '1', '1'], lit: '1', tail: ['1', '0'], dots: [on, off, off] }],
      [300, { stars: ['1', '0.25', '1'], lit: '1', tail: ['1', '0'], dots: [on, off, off] }],
      [1000, { stars: ['0.25', '1', '1'], lit: '1', tail: ['0', '1'], dots: [off, off, on] }],
      [1900, { stars: ['1', '1', '0.25'], lit: '1', tail: ['1', '0'], dots: [off, on, off] }],
      [3700, { stars: ['0.25', '1', '1'], lit: '0', tail: ['1', '0'], dots: [on, off, off] }],
      [3950, { stars: ['1', '1', '1'], lit: '1', tail: ['1', '0'], dots: [on, off, off] }],
    ];
    for (const [ms, expected] of cases) {
      assert.deepEqual(await at(ms), expected, `at ${ms} ms`);
    }
  });

  it('offers "Reload" after 30 s when the game script never ran', async (t) => {
    const { context, page } = await overlayOnly({ clock: true });
    t.after(() => context.close());
    const reload = page.locator('[data-boot] button.boot-reload');

    await page.clock.fastForward(29_000);
    assert.equal(await reload.count(), 0);
    await page.clock.fastForward(1_000);
    assert.equal(await reload.textContent(), 'Reload');
    const look = await page.evaluate(() => {
      const overlay = document.querySelector('[data-boot]');
      const button = getComputedStyle(overlay.querySelector('.boot-reload'));
      return {
        failed: overlay.classList.contains('boot-failed'),
        pointer: getComputedStyle(overlay).pointerEvents,
        dots: getComputedStyle(overlay.querySelector('.boot-dots')).display,
        button: [
          button.backgroundColor,
          button.color,
          button.fontWeight,
          button.fontSize,
          button.padding,
        ],
      };
    });
    assert.deepEqual(look, {
      failed: true,
      pointer: 'auto',
      dots: 'none',
      button: ['rgb(217, 164, 65)', 'rgb(18, 18, 20)', '600', '16px', '10px 24px'],
    });

    await Promise.all([page.waitForEvent('load'), reload.click()]);
    assert.equal(await reload.count(), 0);
  });
});
