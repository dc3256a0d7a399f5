// The platform bridge: the one object through which the page reaches storage, the distribution
// channel, links, sharing, review requests, window appearance, full screen and quitting. Both
// variants have the same members and turn every failure into a neutral result; the only error a
// caller ever sees is the browser refusing full screen in the web variant.

/** How a share ended. A share the user dismissed counts as `shared`. */
export type ShareOutcome = 'shared' | 'copied' | 'failed';

/** The window's colour scheme. */
export type Scheme = 'light' | 'dark';

/** Where the running copy came from: `direct` or `mac-app-store` in the shell, `web` else. */
export type Channel = 'web' | 'direct' | 'mac-app-store';

/** Persistent text storage. Nothing is cached: every read asks the underlying store. */
export interface PlatformStorage {
  /** The text under `key`; null when absent or when the store fails. */
  read(key: string): Promise<string | null>;
  /** True once the text is stored (in the shell: saved to the store file); false on failure. */
  write(key: string, text: string): Promise<boolean>;
  /** Removes the key; failures are ignored. */
  remove(key: string): Promise<void>;
}

/** Called when another window of the game may have stored something: with the key, or null
 * when any key may have changed. */
export type StorageListener = (key: string | null) => void;

interface PlatformMembers {
  readonly storage: PlatformStorage;
  /**
   * Calls `listener` whenever another window (a browser tab, another instance of the desktop
   * application) stored something; never for this window's own writes. Gives what ends it.
   */
  onStorageChange(listener: StorageListener): () => void;
  readonly canFullscreen: boolean;
  toggleFullscreen(): Promise<void>;
  readonly canQuit: boolean;
  quit(): Promise<void>;
  /** The user's preferred locale tags, most preferred first. */
  locales(): string[];
  channel(): Promise<Channel>;
  openUrl(url: string): Promise<void>;
  requestReview(): Promise<void>;
  share(text: string): Promise<ShareOutcome>;
  appearance(scheme: Scheme): Promise<void>;
  onBack(handler: () => void): Promise<void>;
  exit(): Promise<void>;
}

export interface WebPlatform extends PlatformMembers {
  readonly kind: 'web';
  /** Takes the `locale` query parameter out of the address; the empty text when there is none. */
  takeLocale(): string;
}

export interface NativePlatform extends PlatformMembers {
  readonly kind: 'native';
}

export type Platform = WebPlatform | NativePlatform;

export interface PlatformOptions {
  /** Where `quit` goes in a browser; without it the web variant cannot quit. */
  webExit?: string;
}
