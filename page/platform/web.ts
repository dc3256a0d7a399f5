import type { PlatformOptions, PlatformStorage, StorageListener, WebPlatform } from './bridge';
import { preferredLocales, setMeta, themeBackground } from './device';
import { shareFallback } from './share';

// Local storage is looked up on every call: with storage disabled, merely reading
// `window.localStorage` throws, and that must give a neutral result, not fail the page.
const webStorage: PlatformStorage = {
  async read(key) {
    try {
      return window.localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  async write(key, text) {
    try {
      window.localStorage.setItem(key, text);
      return true;
    } catch {
      return false;
    }
  },
  async remove(key) {
    try {
      window.localStorage.removeItem(key);
    } catch {
      // Storage disabled: there is nothing to remove.
    }
  },
};

// The browser tells every other tab of the origin about a write to local storage; a cleared
// storage comes without a key.
function onStorageChange(listener: StorageListener): () => void {
  const heard = (event: StorageEvent) => {
    try {
      if (event.storageArea !== window.localStorage) return;
    } catch {
      return; // storage disabled: nothing of ours changed
    }
    listener(event.key);
  };
  window.addEventListener('storage', heard);
  return () => window.removeEventListener('storage', heard);
}

// Links leave the page only for the web's own schemes; anything else (javascript:, data:, a
// store's custom scheme) has no business in a browser tab.
const OPENABLE = new Set(['https:', 'http:', 'mailto:']);

function openable(url: string): boolean {
  try {
    return OPENABLE.has(new URL(url, location.href).protocol);
  } catch {
    return false;
  }
}

/** The bridge in an ordinary browser. */
export function createWebPlatform(options: PlatformOptions = {}): WebPlatform {
  const webExit = options.webExit ?? '';
  return {
    kind: 'web',
    storage: webStorage,
    onStorageChange,
    canFullscreen: document.fullscreenEnabled === true,
    async toggleFullscreen() {
      // A refusal is the one failure passed on: it happens only outside a user gesture, which
      // the caller should know about.
      if (document.fullscreenElement) await document.exitFullscreen();
      else await document.documentElement.requestFullscreen();
    },
    canQuit: webExit !== '',
    async quit() {
      if (webExit !== '') location.assign(webExit);
    },
    locales: () => preferredLocales(),
    channel: async () => 'web',
    async openUrl(url) {
      if (openable(url)) window.open(url, '_blank', 'noopener');
    },
    async requestReview() {},
    share: (text) => shareFallback(text),
    async appearance(scheme) {
      const background = themeBackground();
      setMeta('color-scheme', scheme);
      if (background !== '') setMeta('theme-color', background);
    },
    async onBack() {},
    async exit() {},
    takeLocale() {
      const address = new URL(location.href);
      if (!address.searchParams.has('locale')) return '';
      const locale = address.searchParams.get('locale') ?? '';
      address.searchParams.delete('locale');
      history.replaceState(history.state, '', address.href);
      return locale;
    },
  };
}
