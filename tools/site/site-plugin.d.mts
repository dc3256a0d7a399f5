import type { Plugin } from 'vite';

export function sitePages(options: {
  root: string;
  parts: string;
  config: object;
  ogImage: string;
}): Plugin;
export function robotsTxt(origin: string): string;
export function sitemapXml(origin: string): string;
