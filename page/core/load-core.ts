import createNookCore from '@nook-core/nook-core.mjs';
import wasmUrl from '@nook-core/nook-core.wasm?url';
import type { NookCore } from './nook-core';

/**
 * Instantiates the core. The wasm file is named by its content hash in the built site, so the
 * factory's own guess (a file beside the script) is replaced with the bundler's address.
 */
export function loadCore(): Promise<NookCore> {
  return createNookCore({
    locateFile: (file) => (file.endsWith('.wasm') ? wasmUrl : file),
  });
}
