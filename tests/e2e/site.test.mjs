// The website pages in Chromium: their structure and headings, the recommended platform, the
// download menus, cookie consent and analytics (never on a loopback host; on the product host only
// after consent), every link resolving, and the search-engine files.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import sharp from 'sharp';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, launchProfile, repoPath } from './harness.mjs';

const config = JSON.parse(await readFile(repoPath('config/product.json'), 'utf8'));
const PAGES = ['/', '/support/', '/privacy/', '/legal/'];

let browser;
let server;

before(async () => {
  built('build/web/index.html');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

/** A page in a fresh context, with every request it made kept. */
async function open(path, contextOptions = {}) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(`${server.origin}${path}`);
  return { context, page, requests };
}

const texts = (page, selector) =>
  page.locator(selector).evaluateAll((all) => all.map((e) => e.textContent.trim()));

describe('website pages', () => {
  it('share the header, footer and dark scheme, each with its own title and description', async (t) => {
    const { context, page } = await open('/');
    t.after(() => context.close());
    const titles = new Set();
    for (const path of PAGES) {
      await page.goto(`${server.origin}${path}`);
      assert.equal(await page.getAttribute('body', 'class'), 'site');
      assert.equal(await page.getAttribute('meta[name="color-scheme"]', 'content'), 'dark');
      assert.equal(await page.locator('header .brand').innerText(), config.productName);
      const home = await page.locator('header .brand').evaluate((a) => a.href);
      assert.equal(home, `${server.origin}/`);
      assert.deepEqual(await texts(page, 'header nav a'), ['Support', 'Play']);
      assert.equal(
        await page.locator('header nav a.button').evaluate((a) => a.href),
        `${server.origin}/game/`,
      );
      assert.match(
        await page.locator('footer p').innerText(),
        new RegExp(`\\d{4} ${config.productName}`),
      );
      assert.deepEqual(await texts(page, 'footer nav > *'), [
        'Privacy',
        'Terms',
        'Support',
        'Cookie settings',
      ]);
      assert.equal(await page.locator('footer button.consent-open').count(), 1);
      titles.add(await page.title());
      assert.ok((await page.getAttribute('meta[name="description"]', 'content')).length > 20);
      // Script and style sheet under hashed page- names.
      const script = await page.getAttribute('script[type="module"]', 'src');
      const style = await page.getAttribute('link[rel="stylesheet"]', 'href');
      assert.match(script, /^\/assets\/page-[\w-]+\.js$/);
      assert.match(style, /^\/assets\/page-[\w-]+\.css$/);
    }
    assert.equal(titles.size, 4);
    for (const name of ['Support', 'Privacy Policy', 'Terms and Conditions'])
      assert.ok([...titles].includes(`${name} · ${config.productName}`), name);
  });

  it('the landing page has its sections, platform buttons and preview properties in order', async (t) => {
    const { context, page } = await open('/');
    t.after(() => context.close());
    assert.deepEqual(
      await page.locator('main > section').evaluateAll((all) => all.map((s) => s.className)),
      ['hero', 'intro', 'features', 'seasons', 'calm', 'closing'],
    );
    assert.equal(await page.locator('.hero h1').innerText(), config.productName);
    assert.deepEqual(await texts(page, 'main h2'), [
      'A little room that is always there',
      'Every season, right outside',
      'Come in, stay a while',
    ]);
    assert.equal(await page.locator('.features .feature img').count(), 4);
    assert.deepEqual(await texts(page, '.calm h3'), [
      'Nothing to win',
      'Plays offline',
      'No ads, no account',
      'Any screen',
    ]);
    assert.equal(await page.locator('.seasons figure img').count(), 6);
    const srcset = await page.getAttribute('.hero-image', 'srcset');
    assert.deepEqual(srcset.match(/\d+w/g), ['800w', '1400w', '2200w']);
    // The hero's pictures really are those widths.
    for (const [, file, width] of srcset.matchAll(/(\S+)\s+(\d+)w/g)) {
      const size = await page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        return img.naturalWidth;
      }, file);
      assert.equal(size, Number(width));
    }

    for (const platforms of await page.locator('.platforms').all()) {
      const buttons = await platforms
        .locator(':scope > *')
        .evaluateAll((all) => all.map((e) => e.dataset.platform ?? e.textContent.trim()));
      assert.deepEqual(buttons, ['Play in your browser', 'windows', 'mac', 'linux', 'ios', 'android']);
      const links = await platforms.locator('a').evaluateAll((all) => all.map((a) => a.href));
      assert.deepEqual(links, [
        `${server.origin}/game/`,
        config.storePages.microsoft,
        config.storePages.macAppStore,
        config.downloads.debian,
        config.storePages.appStore,
        config.storePages.play,
      ]);
    }
    assert.equal(await page.locator('.platforms').count(), 2);

    const meta = (property) => page.getAttribute(`meta[property="${property}"]`, 'content');
    assert.equal(await meta('og:site_name'), config.productName);
    assert.equal(await meta('og:url'), `${config.websiteOrigin}/`);
    assert.equal(await meta('og:image'), `${config.websiteOrigin}/og-image.jpg`);
    assert.deepEqual(
      [await meta('og:image:width'), await meta('og:image:height')],
      ['1200', '630'],
    );
    assert.equal(await meta('og:image:type'), 'image/jpeg');
    assert.equal(
      await page.getAttribute('meta[name="twitter:card"]', 'content'),
      'summary_large_image',
    );
    const data = JSON.parse(await page.locator('script[type="application/ld+json"]').textContent());
    assert.equal(data['@type'], 'VideoGame');
    assert.equal(data.gamePlatform, 'Web browser');
    assert.equal(data.offers.price, '0');
  });

  it('the text pages have their headings and one contact address each', async (t) => {
    const { context, page } = await open('/');
    t.after(() => context.close());
    const headings = {
      '/support/': [
        'When you write',
        'How do I move around?',
        'How do I write a letter?',
        'The time or season looks wrong',
        'How do I turn the music down?',
        'My settings are gone',
        'Does it work offline?',
        'More',
      ],
      '/privacy/': [
        'The short version',
        'What stays on your device',
        'Content updates',
        'Time, season and weather',
        'The website',
        'Analytics on the website',
        'App stores',
        'Children',
        'Changes and contact',
      ],
      '/legal/': [
        'Using the game',
        'App stores',
        'Ownership',
        'Content updates',
        'No warranty',
        'Limitation of liability',
        'Privacy',
        'Changes and contact',
      ],
    };
    for (const [path, list] of Object.entries(headings)) {
      await page.goto(`${server.origin}${path}`);
      assert.deepEqual(await texts(page, 'main h2'), list, path);
      const mail = await page
        .locator('a[href^="mailto:"]')
        .evaluateAll((all) => all.map((a) => a.href));
      assert.deepEqual(mail, [`mailto:${config.contactAddress}`], path);
    }
  });

  it('recommends the platform the browser says it is', async () => {
    const cases = [
      ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15', 5, 'ios'],
      [
        'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0',
        5,
        'ios',
      ],
      [
        'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0',
        0,
        'mac',
      ],
      [
        'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120 Mobile',
        5,
        'android',
      ],
      ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120', 0, 'windows'],
      ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120', 0, null],
    ];
    for (const [userAgent, touchPoints, expected] of cases) {
      const context = await browser.newContext({ userAgent });
      await context.addInitScript((points) => {
        Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => points });
      }, touchPoints);
      const page = await context.newPage();
      await page.goto(`${server.origin}/`);
      const marked = await page
        .locator('.recommended')
        .evaluateAll((all) => [...new Set(all.map((e) => e.dataset.platform))]);
      assert.deepEqual(marked, expected ? [expected] : [], userAgent);
      await context.close();
    }
  });

  it('opens one download menu at a time and closes it on a click outside', async (t) => {
    const { context, page } = await open('/');
    t.after(() => context.close());
    const summary = (platform) =>
      page.locator(`.hero details[data-platform="${platform}"] summary`);
    const menus = () =>
      page
        .locator('.hero details.menu')
        .evaluateAll((all) =>
          all.map((d) => ({ platform: d.dataset.platform, open: d.open, class: d.className })),
        );
    // A menu's `toggle` event, which closes the others and sets its class, comes in a task of its
    // own after the click: wait until each menu's state and class say what `open` lists.
    const settlesTo = async (open) => {
      const settled = await page
        .waitForFunction(
          (open) =>
            [...document.querySelectorAll('.hero details.menu')].every(
              (d) =>
                d.open === open.includes(d.dataset.platform) &&
                d.classList.contains('open') === d.open,
            ),
          open,
        )
        .then(
          () => true,
          () => false,
        );
      assert.ok(settled, `open: ${open}; menus: ${JSON.stringify(await menus())}`);
    };
    await summary('windows').click();
    await settlesTo(['windows']);
    await summary('mac').click();
    await settlesTo(['mac']);
    await page.locator('.intro').click();
    await settlesTo([]);
  });

  it("keeps every open download menu inside a phone's screen and never pans the page", async () => {
    for (const width of [320, 360, 390, 414]) {
      const context = await browser.newContext({
        viewport: { width, height: 740 },
        isMobile: true,
        hasTouch: true,
        deviceScaleFactor: 2,
      });
      const page = await context.newPage();
      await page.goto(`${server.origin}/`);
      // The page's width and pan, and where the open menu's list lies, in CSS pixels.
      const layout = () =>
        page.evaluate(() => {
          const list = document.querySelector('details.menu[open] ul')?.getBoundingClientRect();
          return {
            pageWidth: document.documentElement.scrollWidth,
            scrollX,
            panned: visualViewport.pageLeft,
            scale: visualViewport.scale,
            list: list && { left: Math.floor(list.left), right: Math.ceil(list.right) },
          };
        });
      for (const menu of await page.locator('details.menu').all()) {
        const where = `${width} px, ${await menu.getAttribute('data-platform')} menu`;
        await menu.locator('summary').tap();
        await page.waitForFunction((m) => m.classList.contains('open'), await menu.elementHandle());
        // A scroll it starts lands after the toggle's task.
        await page.waitForTimeout(100);
        const open = await layout();
        assert.ok(
          open.list && open.list.left >= 0 && open.list.right <= width,
          `${where}: ${JSON.stringify(open)}`,
        );
        assert.deepEqual(
          [open.pageWidth, open.scrollX, open.panned, open.scale],
          [width, 0, 0, 1],
          `${where}: ${JSON.stringify(open)}`,
        );
        await menu.locator('summary').tap();
        await page.waitForFunction((m) => !m.open, await menu.elementHandle());
      }
      await context.close();
    }
  });

  it('with site data blocked, the banner still shows and Cookie settings brings it back', async (t) => {
    // Chromium's own setting that blocks site data: reading localStorage throws SecurityError.
    const dir = await mkdtemp(join(tmpdir(), 'nook-site-blocked-'));
    await mkdir(join(dir, 'Default'));
    await writeFile(
      join(dir, 'Default', 'Preferences'),
      JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }),
    );
    const context = await launchProfile(dir);
    t.after(async () => {
      await context.close();
      await rm(dir, { recursive: true, force: true });
    });
    const page = context.pages()[0] ?? (await context.newPage());
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(`${server.origin}/`);
    assert.equal(
      await page.evaluate(() => {
        try {
          return typeof window.localStorage;
        } catch (error) {
          return error.name;
        }
      }),
      'SecurityError',
    );
    const banner = page.getByRole('region', { name: 'Cookie consent' });
    await banner.waitFor();
    await banner.getByRole('button', { name: 'Accept' }).click();
    assert.equal(await banner.count(), 0);
    await page.locator('.consent-open').click();
    await banner.waitFor();
    // The menus are the same script's too.
    await page.locator('.hero details[data-platform="mac"] summary').click();
    await page.waitForFunction(() =>
      document.querySelector('.hero details[data-platform="mac"]').classList.contains('open'),
    );
    assert.deepEqual(errors, []);
  });

  it('asks for consent, keeps clear of the banner, and on loopback loads nothing', async (t) => {
    const { context, page, requests } = await open('/', { viewport: { width: 390, height: 844 } });
    t.after(() => context.close());
    const banner = page.getByRole('region', { name: 'Cookie consent' });
    await banner.waitFor();
    assert.match(
      await banner.innerText(),
      /May this website count visits and clicks with Google Analytics\? The game itself never tracks you\./,
    );
    assert.equal(
      await banner.getByRole('link', { name: 'Privacy Policy' }).getAttribute('href'),
      '/privacy/',
    );
    const space = () =>
      page.evaluate(() => document.documentElement.style.getPropertyValue('--consent-space'));
    const expected = await banner.evaluate(
      (b) => `${innerHeight - b.getBoundingClientRect().top}px`,
    );
    assert.equal(await space(), expected);
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.waitForFunction(
      () =>
        document.documentElement.style.getPropertyValue('--consent-space') ===
        `${innerHeight - document.querySelector('.consent').getBoundingClientRect().top}px`,
    );

    await banner.getByRole('button', { name: 'Accept' }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem('nook.consent')), 'granted');
    assert.equal(await banner.count(), 0);
    assert.equal(await space(), '');
    await page
      .locator('.hero a.play')
      .click({ modifiers: ['Control'] })
      .catch(() => {});
    assert.equal(await page.evaluate(() => typeof window.gtag), 'undefined');

    // Cookie settings brings the banner back, only once.
    await page.locator('.consent-open').click();
    await page.locator('.consent-open').click();
    assert.equal(await banner.count(), 1);
    await banner.getByRole('button', { name: 'Decline' }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem('nook.consent')), 'denied');
    await page.reload();
    assert.equal(await page.locator('.consent').count(), 0);

    const origin = new URL(server.origin).origin;
    assert.deepEqual(
      requests.filter((url) => new URL(url).origin !== origin),
      [],
    );
  });

  it('on the product host loads analytics only after consent, and declining undoes it', async (t) => {
    const context = await browser.newContext();
    t.after(() => context.close());
    const productOrigin = config.websiteOrigin;
    const requests = [];
    // The product host is answered from the built site; the tag is a stand-in; nothing leaves.
    await context.route('**/*', async (route) => {
      const url = new URL(route.request().url());
      requests.push(url.href);
      if (url.origin === productOrigin) {
        let path = decodeURIComponent(url.pathname);
        if (path.endsWith('/')) path += 'index.html';
        const body = await readFile(join(repoPath('build/web'), path)).catch(() => null);
        if (!body) return route.fulfill({ status: 404 });
        const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
        return route.fulfill({
          body,
          contentType: types[extname(path)] ?? 'application/octet-stream',
        });
      }
      if (url.host === 'www.googletagmanager.com')
        return route.fulfill({ body: 'window.tagRan = true;', contentType: 'text/javascript' });
      return route.abort();
    });
    const page = await context.newPage();
    await page.goto(`${productOrigin}/`);
    const banner = page.getByRole('region', { name: 'Cookie consent' });
    await banner.waitFor();
    const tagRequests = () => requests.filter((url) => url.includes('googletagmanager'));
    assert.deepEqual(tagRequests(), []);

    await banner.getByRole('button', { name: 'Accept' }).click();
    await page.waitForFunction(() => window.tagRan === true);
    assert.deepEqual(tagRequests(), [
      `https://www.googletagmanager.com/gtag/js?id=${config.analyticsId}`,
    ]);
    const layer = () => page.evaluate(() => window.dataLayer.map((args) => [...args]));
    assert.deepEqual((await layer())[0], [
      'consent',
      'default',
      {
        ad_storage: 'denied',
        ad_user_data: 'denied',
        ad_personalization: 'denied',
        analytics_storage: 'granted',
      },
    ]);
    // A click on a download counts; the link itself goes nowhere here.
    await page.evaluate(() => {
      document.addEventListener('click', (e) => e.preventDefault());
      document.querySelector('a[href$=".deb"]').click();
      document.querySelector('a[href^="mailto:"]')?.click();
    });
    assert.deepEqual(
      (await layer()).filter(([kind]) => kind === 'event').map(([, name]) => name),
      ['download_deb'],
    );

    await page.evaluate(() => {
      document.cookie = '_ga=GA1.1.1; path=/';
      document.cookie = '_ga_EXAMPLE=GS1.1.1; path=/';
      document.cookie = 'other=kept; path=/';
    });
    await page.locator('.consent-open').click();
    const reloaded = page.waitForEvent('load');
    await banner.getByRole('button', { name: 'Decline' }).click();
    await reloaded;
    assert.equal(await page.evaluate(() => document.cookie), 'other=kept');
    assert.equal(await page.evaluate(() => localStorage.getItem('nook.consent')), 'denied');
    assert.equal(await page.evaluate(() => typeof window.gtag), 'undefined');
    assert.equal(tagRequests().length, 1);
  });

  it('every link on every page resolves inside the site or to a configured address', async (t) => {
    const { context, page } = await open('/');
    t.after(() => context.close());
    const configured = new Set([
      ...Object.values(config.storePages),
      ...Object.values(config.downloads),
      `mailto:${config.contactAddress}`,
    ]);
    const inside = new Set();
    for (const path of PAGES) {
      await page.goto(`${server.origin}${path}`);
      const addresses = await page.evaluate(() => [
        ...[...document.querySelectorAll('a[href]')].map((a) => a.href),
        ...[...document.querySelectorAll('img')].flatMap((img) => [
          img.src,
          ...(img.srcset
            ? img.srcset
                .split(',')
                .map((s) => new URL(s.trim().split(/\s+/)[0], location.href).href)
            : []),
        ]),
      ]);
      for (const address of addresses) {
        if (address.startsWith(server.origin)) inside.add(address.split('#')[0]);
        else assert.ok(configured.has(address), `${path} links to ${address}`);
      }
    }
    for (const address of inside) {
      const answer = await fetch(address);
      assert.equal(answer.status, 200, address);
    }
    assert.ok(inside.has(`${server.origin}/game/`));
  });

  it('robots.txt and sitemap.xml are valid and name the website', async () => {
    const robots = await (await fetch(`${server.origin}/robots.txt`)).text();
    const lines = robots.split('\n').filter(Boolean);
    assert.deepEqual(lines, [
      'User-agent: *',
      'Allow: /',
      'Disallow: /api/',
      `Sitemap: ${config.websiteOrigin}/sitemap.xml`,
    ]);
    const context = await browser.newContext();
    const page = await context.newPage();
    const sitemap = await (await fetch(`${server.origin}/sitemap.xml`)).text();
    const parsed = await page.evaluate((xml) => {
      const doc = new DOMParser().parseFromString(xml, 'application/xml');
      if (doc.querySelector('parsererror')) return null;
      return {
        ns: doc.documentElement.namespaceURI,
        root: doc.documentElement.localName,
        locs: [...doc.getElementsByTagName('loc')].map((loc) => loc.textContent),
      };
    }, sitemap);
    await context.close();
    assert.deepEqual(parsed, {
      ns: 'http://www.sitemaps.org/schemas/sitemap/0.9',
      root: 'urlset',
      locs: PAGES.map((path) => `${config.websiteOrigin}${path}`),
    });
    const image = await fetch(`${server.origin}/og-image.jpg`);
    assert.equal(image.headers.get('content-type'), 'image/jpeg');
    const { format, width, height } = await sharp(
      Buffer.from(await image.arrayBuffer()),
    ).metadata();
    assert.deepEqual({ format, width, height }, { format: 'jpeg', width: 1200, height: 630 });
  });
});
