import { loadCore } from '../core/load-core';
import { carriedFileBytes, readCarriedManifest } from '../content/carried-bundle';
import { type LoadedBundle, loadBundle } from '../content/load-bundle';
import { loadPlatform } from '../platform/load-platform';
import { reportError } from './error-report';
import { readSavedGame, writeSavedGame } from './saved-game-store';
import { readSettings, writeSettings } from './settings-store';
import { SignalLog } from './signal-log';

const signals = new SignalLog();

// Reads the settings and the saved game through the bridge and writes both back, as the game
// view will at start-up; until it exists, this keeps the storage path exercised end to end.
// `data-platform` and `data-storage` on <html> say how it went.
async function exerciseStorage(root: HTMLElement, bundle: LoadedBundle): Promise<void> {
  try {
    const platform = await loadPlatform();
    root.dataset.platform = platform.kind;
    const settings = await readSettings(platform.storage, bundle.core);
    const saved = await readSavedGame(platform.storage, bundle.core);
    const wroteSettings = await writeSettings(platform.storage, settings);
    const wroteSave = await writeSavedGame(platform.storage, saved, signals);
    root.dataset.storage = wroteSettings && wroteSave ? 'written' : 'refused';
  } catch (error) {
    reportError('storage', error);
    root.dataset.storage = 'failed';
  }
}

// Loads the core and the carried bundle and says how it went; the game view takes over from
// here once it exists. `data-bundle` on <html> is what tests wait for, so it is set last.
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
    await exerciseStorage(root, bundle);
    root.dataset.bundle = 'loaded';
  } catch (error) {
    reportError('content start-up', error);
    root.dataset.bundle = 'failed';
  }
}

void start();
