import { loadCore } from '../core/load-core';
import { createContent } from '../content/content-start';
import type { LoadedBundle } from '../content/load-bundle';
import { messages, preferredLanguages } from '../content/messages';
import { contentServerBase } from '../content/server';
import { loadPlatform } from '../platform/load-platform';
import { inNativeShell } from '../platform/shell';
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

// Loads the core, starts content (cache, update, candidates) and says how it went; the game view
// takes over from here once it exists. `data-bundle` on <html> is what tests wait for, so it is
// set last; `data-content` names the source that started and `data-update` the update's result.
async function start(): Promise<void> {
  const root = document.documentElement;
  const begun = performance.now();
  try {
    const core = await loadCore();
    const coreReady = performance.now();
    const content = createContent({
      core,
      serverBase: contentServerBase(inNativeShell() ? 'native' : 'web'),
      report: reportError,
    });
    // Opened here only to time it; start-up would open it on first use.
    await content.cache.open().catch(() => {});
    const cacheMs = performance.now() - coreReady;
    const started = await content.start(async (bundle) => {
      messages.install(bundle.messageTrees(), preferredLanguages());
    });
    void content.lastUpdate().then((staged) => {
      root.dataset.update = staged ? staged.version : 'none';
    });
    const end = performance.now();
    const { version, files } = started.bundle.summary;
    console.info(
      `bundle ${version} loaded: ${files} files in ${(end - begun).toFixed(1)} ms ` +
        `(core ${(coreReady - begun).toFixed(1)} ms, bundle ${(end - coreReady).toFixed(1)} ms; ` +
        `source ${started.source}: cache opened in ${cacheMs.toFixed(1)} ms, ` +
        `loaded in ${started.loadMs.toFixed(1)} ms, ` +
        `waited ${started.waitedMs.toFixed(1)} ms for the update, which ` +
        `${started.updateEnded ? 'had ended' : 'goes on'})`,
    );
    root.dataset.content = started.source;
    root.dataset.locale = messages.locale;
    await exerciseStorage(root, started.bundle);
    root.dataset.bundle = 'loaded';
  } catch (error) {
    reportError('content start-up', error);
    root.dataset.bundle = 'failed';
  }
}

void start();
