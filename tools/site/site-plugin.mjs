// Vite plugin for the website pages: fills in the shared parts and the configuration values,
// and writes robots.txt, sitemap.xml and the preview image beside the pages.
import { readFileSync } from 'node:fs';
import { dirname, relative } from 'node:path';

const PAGES = ['/', '/support/', '/privacy/', '/legal/'];

/** The sources' date when the build names one (SOURCE_DATE_EPOCH, in seconds), so that a build
 * of one commit says the same year whenever it runs; otherwise now. */
function buildDate() {
  const epoch = Number(process.env.SOURCE_DATE_EPOCH);
  return Number.isFinite(epoch) && epoch > 0 ? new Date(epoch * 1000) : new Date();
}

/** The values a page may name as {{name}} or {{group.name}}. */
function values(config, up) {
  return {
    ...config,
    origin: config.websiteOrigin,
    contact: config.contactAddress,
    year: String(buildDate().getUTCFullYear()),
    // From the page to the site's root, to assets/ (the pages' sources) and to the pictures.
    root: up === '' ? './' : up,
    up,
    pictures: `${up}../build/site/pictures/`,
    icon: `${up}../build/site/pictures/icon-128.png`,
  };
}

function lookUp(table, name) {
  let value = table;
  for (const key of name.split('.')) value = value?.[key];
  if (typeof value !== 'string')
    throw new Error(`the site pages name {{${name}}}, which is no text`);
  return value;
}

function escapeHtml(text) {
  return text.replace(
    /[&<>"]/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c],
  );
}

export function robotsTxt(origin) {
  return `User-agent: *\nAllow: /\nDisallow: /api/\n\nSitemap: ${origin}/sitemap.xml\n`;
}

export function sitemapXml(origin) {
  const urls = PAGES.map((path) => `  <url><loc>${origin}${path}</loc></url>`).join('\n');
  return (
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n' +
    `${urls}\n</urlset>\n`
  );
}

/**
 * @param {{ root: string, parts: string, config: object, ogImage: string }} options
 *   root: the pages' folder; parts: the folder of the shared parts; ogImage: the preview image.
 */
export function sitePages({ root, parts, config, ogImage }) {
  const part = (name) => readFileSync(`${parts}/${name}.html`, 'utf8');
  return {
    name: 'nook-site-pages',
    transformIndexHtml: {
      order: 'pre',
      handler(html, { filename }) {
        const depth = relative(root, dirname(filename)).split('/').filter(Boolean).length;
        const table = values(config, '../'.repeat(depth));
        const whole = html.replace(/<!-- include (\w+) -->\n?/g, (_, name) => part(name));
        return whole.replace(/\{\{([\w.]+)\}\}/g, (_, name) => escapeHtml(lookUp(table, name)));
      },
    },
    generateBundle() {
      const origin = config.websiteOrigin;
      this.emitFile({ type: 'asset', fileName: 'robots.txt', source: robotsTxt(origin) });
      this.emitFile({ type: 'asset', fileName: 'sitemap.xml', source: sitemapXml(origin) });
      this.emitFile({ type: 'asset', fileName: 'og-image.jpg', source: readFileSync(ogImage) });
    },
  };
}
