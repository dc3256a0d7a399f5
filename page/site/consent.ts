// The cookie consent banner and the choice it stores under `nook.consent`.
import { type Analytics, deleteAnalyticsCookies } from './analytics';

export const CONSENT_KEY = 'nook.consent';
export type Consent = 'granted' | 'denied';

/** Where the choice is kept; either call may throw (storage blocked or full). */
export type ConsentStorage = Pick<Storage, 'getItem' | 'setItem'>;

export interface ConsentOptions {
  doc: Document;
  storage: ConsentStorage;
  analytics: Analytics;
  /** The address of the privacy policy. */
  privacy: string;
  reload(): void;
}

function readConsent(storage: ConsentStorage): Consent | null {
  try {
    const value = storage.getItem(CONSENT_KEY);
    return value === 'granted' || value === 'denied' ? value : null;
  } catch {
    return null;
  }
}

export function installConsent(options: ConsentOptions): { show(): void } {
  const { doc, storage, analytics } = options;
  const root = doc.documentElement;
  let banner: HTMLElement | null = null;
  let stopWatching = () => {};

  // The page keeps clear of the banner by this much at its bottom.
  const measure = () => {
    if (!banner) return;
    const space = Math.max(
      0,
      (doc.defaultView?.innerHeight ?? 0) - banner.getBoundingClientRect().top,
    );
    root.style.setProperty('--consent-space', `${space}px`);
  };

  function choose(choice: Consent): void {
    try {
      storage.setItem(CONSENT_KEY, choice);
    } catch {
      // Asked again next time.
    }
    banner?.remove();
    banner = null;
    stopWatching();
    root.style.removeProperty('--consent-space');
    if (choice === 'granted') {
      analytics.load();
      return;
    }
    const wasLoaded = analytics.loaded;
    analytics.deny();
    deleteAnalyticsCookies(doc, doc.location.hostname);
    if (wasLoaded) options.reload();
  }

  function show(): void {
    if (banner) return;
    banner = doc.createElement('section');
    banner.className = 'consent';
    banner.setAttribute('role', 'region');
    banner.setAttribute('aria-label', 'Cookie consent');
    const text = doc.createElement('p');
    text.textContent =
      'May this website count visits and clicks with Google Analytics? The game itself never tracks you. ';
    const link = doc.createElement('a');
    link.href = options.privacy;
    link.textContent = 'Privacy Policy';
    text.append(link);
    const buttons = doc.createElement('div');
    buttons.className = 'consent-buttons';
    const decline = doc.createElement('button');
    decline.type = 'button';
    decline.className = 'button';
    decline.textContent = 'Decline';
    decline.addEventListener('click', () => choose('denied'));
    const accept = doc.createElement('button');
    accept.type = 'button';
    accept.className = 'button primary';
    accept.textContent = 'Accept';
    accept.addEventListener('click', () => choose('granted'));
    buttons.append(decline, accept);
    banner.append(text, buttons);
    doc.body.append(banner);

    const view = doc.defaultView;
    const observer = new ResizeObserver(measure);
    observer.observe(banner);
    view?.addEventListener('resize', measure);
    stopWatching = () => {
      observer.disconnect();
      view?.removeEventListener('resize', measure);
    };
    measure();
  }

  const stored = readConsent(storage);
  if (stored === 'granted') analytics.load();
  else if (stored === null) show();
  return { show };
}
