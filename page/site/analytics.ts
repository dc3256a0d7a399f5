// Website analytics: loaded only on the product website's own host and only after consent, and
// then counting visits and the clicks below. Nothing here runs in the game.

type Gtag = (...args: unknown[]) => void;
interface AnalyticsWindow {
  dataLayer?: unknown[];
  gtag?: Gtag;
}

/** The event a click on a link counts as, or none. */
export interface StoreHosts {
  microsoft: string;
  appStore: string;
  play: string;
}

export function clickEvent(href: string, storeHosts: StoreHosts): string | null {
  if (href.startsWith('mailto:')) return 'contact';
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return null;
  }
  const path = url.pathname;
  if (path.endsWith('game/')) return 'play_in_browser';
  if (path.endsWith('.exe')) return 'download_exe';
  if (url.host === storeHosts.microsoft) return 'store_microsoft';
  if (url.host === storeHosts.appStore) return 'store_app_store';
  if (url.host === storeHosts.play) return 'store_google_play';
  if (path.endsWith('.dmg')) return 'download_dmg';
  if (path.endsWith('.deb')) return 'download_deb';
  return null;
}

export interface Analytics {
  readonly loaded: boolean;
  /** Loads the tag the first time; afterwards grants analytics storage again. */
  load(): void;
  /** Denies analytics storage, when loaded. */
  deny(): void;
  track(event: string): void;
}

export function createAnalytics(win: Window, containerId: string, allowed: boolean): Analytics {
  const target = win as Window & AnalyticsWindow;
  let loaded = false;
  let granted = false;
  // The tag reads each call's arguments object itself, not an array made of it.
  const gtag: Gtag = function () {
    // eslint-disable-next-line prefer-rest-params
    (target.dataLayer ??= []).push(arguments);
  };
  return {
    get loaded() {
      return loaded;
    },
    load() {
      if (!allowed) return;
      granted = true;
      if (loaded) {
        gtag('consent', 'update', { analytics_storage: 'granted' });
        return;
      }
      loaded = true;
      target.gtag = gtag;
      gtag('consent', 'default', {
        ad_storage: 'denied',
        ad_user_data: 'denied',
        ad_personalization: 'denied',
        analytics_storage: 'granted',
      });
      gtag('js', new Date());
      gtag('config', containerId);
      const script = win.document.createElement('script');
      script.async = true;
      script.src = `https://www.googletagmanager.com/gtag/js?id=${encodeURIComponent(containerId)}`;
      win.document.head.append(script);
    },
    deny() {
      granted = false;
      if (loaded) gtag('consent', 'update', { analytics_storage: 'denied' });
    },
    track(event) {
      if (loaded && granted) gtag('event', event);
    },
  };
}

/** Deletes the analytics cookies, wherever they were set. */
export function deleteAnalyticsCookies(doc: Document, host: string): void {
  const expired = 'expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/';
  for (const pair of doc.cookie.split(';')) {
    const name = pair.split('=')[0]!.trim();
    if (name !== '_ga' && !name.startsWith('_ga_')) continue;
    doc.cookie = `${name}=; ${expired}; domain=${host}`;
    doc.cookie = `${name}=; ${expired}; domain=.${host}`;
    doc.cookie = `${name}=; ${expired}`;
  }
}
