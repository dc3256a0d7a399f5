// The boot state: where start-up stands, and the `boot` signal each change of it gives.
import type { CandidateSource } from '../content/candidates';
import type { LoadedBundle } from '../content/load-bundle';
import type { Signal } from './signal-log';

export type BootState =
  | { readonly phase: 'checking' }
  | { readonly phase: 'ready'; readonly loaded: LoadedBundle; readonly source: CandidateSource }
  | { readonly phase: 'failed' };

/** The `boot` signal for a change of the boot state; none when a failure repeats. */
export function bootSignal(previous: BootState, next: BootState): Signal | null {
  if (next.phase === 'failed' && previous.phase === 'failed') return null;
  const ready = next.phase === 'ready';
  return {
    kind: 'boot',
    phase: next.phase,
    source: ready ? next.source : null,
    version: ready ? next.loaded.manifest.version : null,
  };
}
