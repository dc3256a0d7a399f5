// The game page put together: the real bridge, core, content start-up and room view, and what
// the page tells whoever watches its start without the automation interface.
import { config } from '../config';
import { isCoreTrap } from '../core/core-trap';
import { loadCore } from '../core/load-core';
import type { NookCore, RecordKind } from '../core/nook-core';
import type { CoreRoomViewClass } from '../core/room-view';
import {
  type Content,
  type ContentCore,
  createContent,
  type StartedContent,
} from '../content/content-start';
import { messages } from '../content/messages';
import { rememberAnswers } from '../content/remembered-answers';
import { contentServerBase } from '../content/server';
import { loadPlatform } from '../platform/load-platform';
import { createMusicPlayer } from '../ui/music';
import { musicTrackUrl } from '../ui/music-track';
import { bundleFacts } from './bundle-facts';
import { reportError } from './error-report';
import type { GameContent, GameDeps } from './game.svelte';
import { findOverlay } from './overlay';
import { openRoomView } from './room-view-core';
import { SignalLog } from './signal-log';
import { markStep, stepsLine } from '../startup-steps';
import { pageVisibility } from './visibility';

const ms = (value: number) => value.toFixed(1);

/**
 * Prints how a start went, as figures, and puts its outcome on <html>: `data-bundle` (`loaded`
 * or `failed`), `data-content` (the source that started), `data-locale` and `data-update` (the
 * staged version, or `none`).
 */
function watchStart(root: HTMLElement, log: SignalLog): void {
  void log.waitFor('rendered', {}, 0).then(() => {
    markStep('first frame');
    console.info(`first frame drawn ${ms(performance.now())} ms after navigation`);
    console.info(stepsLine());
  });
  void log.waitFor('boot', { phase: 'failed' }, 0).then(() => {
    root.dataset.bundle = 'failed';
  });
  void log.waitFor('update', {}, 0).then(({ version }) => {
    root.dataset.update = typeof version === 'string' ? version : 'none';
  });
}

function reportStarted(root: HTMLElement, started: StartedContent, coreMs: number): void {
  const { version, files } = started.bundle.summary;
  console.info(
    `bundle ${version} loaded: ${files} files in ${ms(performance.now())} ms ` +
      `(core ${ms(coreMs)} ms; source ${started.source}: loaded in ${ms(started.loadMs)} ms, ` +
      `waited ${ms(started.waitedMs)} ms for the update, which ` +
      `${started.updateEnded ? 'had ended' : 'goes on'})`,
  );
  root.dataset.content = started.source;
  root.dataset.locale = messages.locale;
  root.dataset.bundle = 'loaded';
}

/**
 * The content calls, always made to the current instance of the core, so the content cache's
 * readers and the updater follow when content start-up replaces it. The answers on records are
 * remembered until `forget`, called when the instance is replaced: one that trapped is not
 * trusted with anything.
 */
function currentCoreCalls(current: () => NookCore): ContentCore & { forget(): void } {
  const checks = rememberAnswers((kind: string, text: string) =>
    current().checkRecord(kind as RecordKind, text),
  );
  const comparisons = rememberAnswers((a: string, b: string) => current().compareManifests(a, b));
  return {
    checkRecord: (kind, text) => checks.ask(kind, text),
    compareManifests: (a, b) => comparisons.ask(a, b),
    get BundleLoader() {
      return current().BundleLoader;
    },
    forget: () => {
      checks.forget();
      comparisons.forget();
    },
  };
}

export function pageDeps(doc: Document = document): GameDeps {
  const log = new SignalLog();
  const root = doc.documentElement;
  watchStart(root, log);

  let core: NookCore | undefined;
  let content: Content | undefined;
  let coreMs = 0;
  // The core's file is fetched and compiled from the moment the page's script runs, beside the
  // platform and the page's first paint. The first attempt takes this load, failed or not; a
  // later attempt loads afresh.
  const beginCore = () => {
    const began = performance.now();
    return loadCore().then((loaded) => {
      coreMs = performance.now() - began;
      markStep('core instantiated');
      return loaded;
    });
  };
  let earlyCore: Promise<NookCore> | null = beginCore();
  earlyCore.catch(() => {});
  const coreCalls = currentCoreCalls(() => core!);
  const renewCore = async () => {
    coreCalls.forget();
    core = await beginCore();
  };
  const gameContent = (started: Content): GameContent => ({
    start: async (tryStart) => {
      let result: StartedContent;
      try {
        result = await started.start(tryStart);
      } catch (error) {
        // A trap outside the candidates' own tries (reading the carried manifest, say) still
        // leaves the next attempt a fresh core.
        if (isCoreTrap(error)) await renewCore();
        throw error;
      }
      reportStarted(root, result, coreMs);
      return result;
    },
    lastUpdate: () => started.lastUpdate(),
  });

  return {
    log,
    messages,
    report: reportError,
    loadPlatform: () =>
      loadPlatform().then((platform) => {
        markStep('platform');
        return platform;
      }),
    async loadContent(platform) {
      // Made before the core is in: it begins its reads, and calls the core only once started.
      content ??= createContent({
        core: coreCalls,
        serverBase: contentServerBase(platform.kind),
        report: reportError,
        renewCore,
      });
      if (!core) {
        const load = earlyCore ?? beginCore();
        earlyCore = null;
        core = await load;
      }
      return gameContent(content);
    },
    createRoomView(options) {
      if (!core) throw new Error('the core is not loaded');
      const { RoomView } = core as NookCore & { RoomView: CoreRoomViewClass };
      const view = openRoomView(RoomView, options);
      markStep('room view made (programs compiled, textures uploaded)');
      return view;
    },
    facts: bundleFacts,
    visibility: pageVisibility(doc),
    overlay: findOverlay(doc),
    automation: navigator.webdriver === true,
    storeIds: config.storeIds,
    music: () => createMusicPlayer(musicTrackUrl),
  };
}
