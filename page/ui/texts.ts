// Where the interface finds its texts: the message library the game view gives its components,
// else the page's own.
import { getContext, setContext } from 'svelte';
import { type Messages, messages } from '../content/messages';

const KEY = Symbol('texts');

/** Gives the components below the caller their message library. */
export function provideTexts(library: Messages): void {
  setContext(KEY, library);
}

/** The message library for the calling component; call during its set-up. */
export function texts(): Messages {
  return getContext<Messages | undefined>(KEY) ?? messages;
}
