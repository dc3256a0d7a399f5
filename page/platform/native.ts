// The bridge inside the desktop shell. Built as a chunk of its own and imported only when the
// shell's flag is set, so a browser never fetches it. Every member turns a refused or failing
// command into its neutral result: the game must carry on whatever the shell answers.

import type { Channel, NativePlatform, PlatformStorage } from './bridge';
import { isTouchDevice, preferredLocales, setMeta, themeBackground } from './device';
import { type KeyValueStore, openStore } from './native-store';
import { shareFallback } from './share';
import type { Invoke } from './shell';

const STORE_FILE = 'game.json';
/** What the shell dispatches on the page's window when another instance saved the store file. */
export const STORE_CHANGED_EVENT = 'orrin-store-changed';

async function quietly(work: () => Promise<unknown>): Promise<void> {
  try {
    await work();
  } catch {
    // Neutral result: the member does nothing.
  }
}

function nativeStorage(open: () => Promise<KeyValueStore>): PlatformStorage {
  return {
    async read(key) {
      try {
        const value = await (await open()).get(key);
        return typeof value === 'string' ? value : null;
      } catch {
        return null;
      }
    },
    async write(key, text) {
      try {
        const store = await open();
        await store.set(key, text);
        // Saved at once, so a write reported as done survives the application being killed.
        await store.save();
        return true;
      } catch {
        return false;
      }
    },
    async remove(key) {
      await quietly(async () => {
        const store = await open();
        await store.delete(key);
        await store.save();
      });
    },
  };
}

export interface NativeEnvironment {
  touch?: boolean;
}

export function createNativePlatform(
  invoke: Invoke,
  environment: NativeEnvironment = {},
): NativePlatform {
  // Opened on the first storage call and kept; a failed open is kept too, so that every later
  // storage call fails the same way instead of retrying against a broken store file.
  let store: Promise<KeyValueStore> | undefined;
  const open = () => (store ??= openStore(invoke, STORE_FILE));
  const touch = environment.touch ?? isTouchDevice();

  return {
    kind: 'native',
    storage: nativeStorage(open),
    onStorageChange(listener) {
      // The event does not say which keys changed: every record is read again.
      const heard = () => listener(null);
      window.addEventListener(STORE_CHANGED_EVENT, heard);
      return () => window.removeEventListener(STORE_CHANGED_EVENT, heard);
    },
    canFullscreen: !touch,
    // Window commands act on the calling window, the shell's only one.
    toggleFullscreen: () =>
      quietly(async () => {
        const full = await invoke('plugin:window|is_fullscreen');
        await invoke('plugin:window|set_fullscreen', { fullscreen: full !== true });
      }),
    canQuit: !touch,
    // Closing the only window ends the application.
    quit: () => quietly(() => invoke('plugin:window|close')),
    locales: () => preferredLocales(),
    async channel(): Promise<Channel> {
      try {
        const answer = await invoke('plugin:orrin-shell|channel');
        return answer === 'mac-app-store' ? 'mac-app-store' : 'direct';
      } catch {
        return 'direct';
      }
    },
    openUrl: (url) => quietly(() => invoke('plugin:opener|open_url', { url })),
    requestReview: () => quietly(() => invoke('plugin:orrin-shell|request_review')),
    async share(text) {
      if (!touch) return shareFallback(text);
      try {
        await invoke('plugin:orrin-shell|share', { payload: { text } });
        return 'shared';
      } catch {
        return shareFallback(text);
      }
    },
    async appearance(scheme) {
      setMeta('color-scheme', scheme);
      await quietly(() =>
        invoke('plugin:orrin-shell|appearance', {
          payload: { appearance: scheme, background: themeBackground() },
        }),
      );
    },
    // A back button exists only on touch platforms; the desktop shell has none to report.
    async onBack() {},
    exit: () => quietly(() => invoke('plugin:app|exit', { code: 0 })),
  };
}
