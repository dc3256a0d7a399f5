// The website's pages the settings sheet links to, in display order, and their addresses.

export type WebsitePage = 'support' | 'privacy' | 'terms';

export const WEBSITE_PAGES: readonly { page: WebsitePage; path: string }[] = [
  { page: 'support', path: '/support/' },
  { page: 'privacy', path: '/privacy/' },
  { page: 'terms', path: '/legal/' },
];

/** A page's address under the website's origin. */
export function websitePageUrl(origin: string, page: WebsitePage): string {
  const found = WEBSITE_PAGES.find((entry) => entry.page === page);
  return `${origin}${found?.path ?? '/'}`;
}
