// The message library: every text the game shows, looked up by dotted key in the current
// locale's tree with en-US behind it. The two texts of the start-up failure are built in, so they
// show even when no content could be loaded.
import type { LocalisableText } from '../core/nook-core';

/** A locale file's tree: messages and groups of them, to any depth. */
export interface MessageTree {
  [key: string]: string | MessageTree;
}

export type MessageValues = Readonly<Record<string, string | number>>;

export const FALLBACK_LOCALE = 'en-US';

const BUILT_IN: Readonly<Record<string, MessageTree>> = {
  'en-US': {
    status: { failed: 'The game could not start.', retry: 'Try again' },
  },
};

/**
 * The user's preferred language tags, most preferred first: the list, or the single preferred
 * tag when the list is empty.
 */
export function preferredLanguages(
  nav: Pick<Navigator, 'languages' | 'language'> = navigator,
): string[] {
  if (nav.languages && nav.languages.length > 0) return [...nav.languages];
  return nav.language ? [nav.language] : [];
}

function lookup(tree: MessageTree | undefined, key: string): string | undefined {
  let node: string | MessageTree | undefined = tree;
  for (const part of key.split('.')) {
    if (typeof node !== 'object' || !Object.hasOwn(node, part)) return undefined;
    node = node[part];
  }
  return typeof node === 'string' ? node : undefined;
}

/** Replaces each {name} that `values` holds; other braces stay as written. */
function fill(message: string, values: MessageValues | undefined): string {
  if (!values) return message;
  return message.replace(/\{([^{}]+)\}/g, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}

export class Messages {
  private trees: Record<string, MessageTree> = { ...BUILT_IN };
  private current = FALLBACK_LOCALE;
  private readonly formats = new Map<string, Intl.DateTimeFormat>();

  /**
   * Puts a bundle's trees in force, each laid over the built-in messages of its tag by top-level
   * group, with `locale` (the core's choice among the bundle's) current. Trees of an earlier
   * start are dropped: a bundle without locale files leaves only the built-in texts.
   */
  install(trees: Readonly<Record<string, MessageTree>>, locale: string): void {
    this.trees = { ...BUILT_IN };
    for (const [tag, tree] of Object.entries(trees)) {
      this.trees[tag] = { ...(BUILT_IN[tag] ?? {}), ...tree };
    }
    this.current = locale;
    this.formats.clear();
  }

  get locale(): string {
    return this.current;
  }

  private message(key: string): string | undefined {
    return lookup(this.trees[this.current], key) ?? lookup(this.trees[FALLBACK_LOCALE], key);
  }

  /** The message at `key` with its placeholders filled; the key itself when there is none. */
  translate(key: string, values?: MessageValues): string {
    const message = this.message(key);
    return message === undefined ? key : fill(message, values);
  }

  /** Whether a message (a text, not a group) is at `key`. */
  exists(key: string): boolean {
    return this.message(key) !== undefined;
  }

  firstExisting(keys: readonly string[]): string | null {
    return keys.find((key) => this.exists(key)) ?? null;
  }

  translateOr(key: string, fallback: string, values?: MessageValues): string {
    return this.exists(key) ? this.translate(key, values) : fallback;
  }

  /** A content text: a plain text as it is; a map by its current-locale entry, else en-US. */
  localise(text: LocalisableText): string {
    if (typeof text === 'string') return text;
    return text[this.current] ?? text[FALLBACK_LOCALE] ?? '';
  }

  /** A label content may give inline; otherwise the message at `key`, else `fallback`. */
  label(text: LocalisableText | null | undefined, key: string, fallback: string): string {
    return text !== null && text !== undefined
      ? this.localise(text)
      : this.translateOr(key, fallback);
  }

  weatherWord(key: string, windy: boolean): string {
    const word = this.translate(key);
    return windy ? this.translate('now.windy', { weather: word }) : word;
  }

  /** "Napping in its basket": the first doing and where keys that exist; empty without a doing. */
  catLine(doingKeys: readonly string[], whereKeys: readonly string[]): string {
    const doing = this.firstExisting(doingKeys);
    if (doing === null) return '';
    const where = this.firstExisting(whereKeys);
    if (where === null) return this.translate(doing);
    return this.translate('cat.line', {
      doing: this.translate(doing),
      where: this.translate(where),
    });
  }

  /** A date or time in the current locale's conventions. */
  formatDate(date: Date | number, options: Intl.DateTimeFormatOptions): string {
    const id = JSON.stringify(options);
    let format = this.formats.get(id);
    if (!format) {
      format = new Intl.DateTimeFormat(this.current, options);
      this.formats.set(id, format);
    }
    return format.format(date);
  }
}

/** The page's one message library, present from the start with the built-in texts. */
export const messages = new Messages();
