import { loadCore } from '../core/load-core';
import { carriedFileBytes, readCarriedManifest } from '../content/carried-bundle';
import { loadBundle } from '../content/load-bundle';
import { reportError } from './error-report';

// Loads the core and the carried bundle and says how it went; the game view takes over from
// here once it exists. `data-bundle` on <html> is what tests wait for.
async function start(): Promise<void> {
  const root = document.documentElement;
  const begun = performance.now();
  try {
    const core = await loadCore();
    const coreReady = performance.now();
    const manifest = await readCarriedManifest(core);
    if (!manifest) throw new Error('the carried bundle has no valid manifest');
    const bundle = await loadBundle(core, manifest, carriedFileBytes);
    const end = performance.now();
    const { version, files } = bundle.summary;
    console.info(
      `bundle ${version} loaded: ${files} files in ${(end - begun).toFixed(1)} ms ` +
        `(core ${(coreReady - begun).toFixed(1)} ms, bundle ${(end - coreReady).toFixed(1)} ms)`,
    );
    root.dataset.bundle = 'loaded';
  } catch (error) {
    reportError('content start-up', error);
    root.dataset.bundle = 'failed';
  }
}

void start();
