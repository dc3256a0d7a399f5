import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createWebPlatform } from './web';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('web storage', () => {
  it('reads, writes and removes local storage items', async () => {
    const { storage } = createWebPlatform();
    expect(await storage.read('nook.save')).toBeNull();
    expect(await storage.write('nook.save', '{"version":1}')).toBe(true);
    expect(localStorage.getItem('nook.save')).toBe('{"version":1}');
    expect(await storage.read('nook.save')).toBe('{"version":1}');
    await storage.remove('nook.save');
    expect(await storage.read('nook.save')).toBeNull();
  });

  it('gives neutral results when storage is disabled (reaching it throws)', async () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('access denied', 'SecurityError');
    });
    const { storage } = createWebPlatform();
    expect(await storage.read('nook.settings')).toBeNull();
    expect(await storage.write('nook.settings', '{}')).toBe(false);
    await expect(storage.remove('nook.settings')).resolves.toBeUndefined();
  });

  it('reports a refused write as false and keeps reading what is stored', async () => {
    const full = {
      getItem: (key: string) => (key === 'nook.settings' ? 'old' : null),
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    };
    vi.spyOn(window, 'localStorage', 'get').mockReturnValue(full as unknown as Storage);
    const { storage } = createWebPlatform();
    expect(await storage.write('nook.settings', 'new')).toBe(false);
    expect(await storage.read('nook.settings')).toBe('old');
  });

  it("tells of another tab's writes to local storage until stopped", () => {
    const heard: (string | null)[] = [];
    const stop = createWebPlatform().onStorageChange((key) => heard.push(key));
    const event = (key: string | null, storageArea: Storage | null) =>
      window.dispatchEvent(new StorageEvent('storage', { key, storageArea }));
    event('nook.settings', localStorage);
    event(null, localStorage);
    event('nook.settings', sessionStorage);
    stop();
    event('nook.save', localStorage);
    expect(heard).toEqual(['nook.settings', null]);
  });

  it('asks the store on every read rather than caching', async () => {
    const { storage } = createWebPlatform();
    await storage.write('nook.tips', 'a');
    localStorage.setItem('nook.tips', 'b');
    expect(await storage.read('nook.tips')).toBe('b');
  });
});

describe('takeLocale', () => {
  const start = location.href;
  afterEach(() => history.replaceState(null, '', start));

  it('takes the locale out of the address, keeping the other parameters and the state', () => {
    history.replaceState({ boot: 2 }, '', '/game/?locale=de-CH&debug=1#room');
    const length = history.length;
    const web = createWebPlatform();
    expect(web.takeLocale()).toBe('de-CH');
    expect(location.pathname).toBe('/game/');
    expect(location.search).toBe('?debug=1');
    expect(location.hash).toBe('#room');
    expect(history.state).toEqual({ boot: 2 });
    expect(history.length).toBe(length);
    expect(web.takeLocale()).toBe('');
  });

  it('removes an empty locale parameter too, and leaves an address without one alone', () => {
    const web = createWebPlatform();
    history.replaceState(null, '', '/game/?locale=');
    expect(web.takeLocale()).toBe('');
    expect(location.search).toBe('');

    history.replaceState('kept', '', '/game/?debug=1');
    const replace = vi.spyOn(history, 'replaceState');
    expect(web.takeLocale()).toBe('');
    expect(replace).not.toHaveBeenCalled();
  });
});

describe('web appearance', () => {
  beforeEach(() => {
    document.head.innerHTML =
      '<meta name="color-scheme" content="light"><meta name="theme-color" content="#ffffff">';
  });
  afterEach(() => {
    document.head.innerHTML = '';
    document.documentElement.style.removeProperty('--orrin-bg');
  });
  const meta = (name: string) =>
    document.querySelector(`meta[name="${name}"]`)?.getAttribute('content');

  it('sets the colour scheme and the theme colour from the page background', async () => {
    document.documentElement.style.setProperty('--orrin-bg', '  #121214 ');
    await createWebPlatform().appearance('dark');
    expect(meta('color-scheme')).toBe('dark');
    expect(meta('theme-color')).toBe('#121214');
  });

  it('leaves the theme colour alone without a background, and skips missing elements', async () => {
    await createWebPlatform().appearance('dark');
    expect(meta('theme-color')).toBe('#ffffff');

    document.head.innerHTML = '';
    document.documentElement.style.setProperty('--orrin-bg', '#121214');
    await expect(createWebPlatform().appearance('light')).resolves.toBeUndefined();
  });
});

describe('web window members', () => {
  it('can quit only with an exit address', () => {
    expect(createWebPlatform().canQuit).toBe(false);
    expect(createWebPlatform({ webExit: 'https://mossmellow.example/' }).canQuit).toBe(true);
  });

  it('passes a full-screen refusal on to the caller', async () => {
    const refusal = new TypeError('not allowed');
    const root = document.documentElement;
    Object.defineProperty(root, 'requestFullscreen', {
      configurable: true,
      value: () => Promise.reject(refusal),
    });
    try {
      await expect(createWebPlatform().toggleFullscreen()).rejects.toBe(refusal);
    } finally {
      delete (root as Partial<HTMLElement>).requestFullscreen;
    }
  });

  it('opens web links in a new context without an opener, and nothing else', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const web = createWebPlatform();
    await web.openUrl('https://mossmellow.example/support/');
    expect(open).toHaveBeenCalledExactlyOnceWith(
      'https://mossmellow.example/support/',
      '_blank',
      'noopener',
    );
    open.mockClear();
    for (const url of [
      'javascript:alert(1)',
      'data:text/html,x',
      'macappstore://apps.apple.com/',
    ]) {
      await web.openUrl(url);
    }
    expect(open).not.toHaveBeenCalled();
  });

  it('answers the channel web and ignores what only the shell can do', async () => {
    const web = createWebPlatform();
    expect(await web.channel()).toBe('web');
    await expect(
      Promise.all([web.requestReview(), web.onBack(() => {}), web.exit()]),
    ).resolves.toEqual([undefined, undefined, undefined]);
  });
});
