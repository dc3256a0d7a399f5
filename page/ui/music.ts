// The music player: one track looping quietly behind the game. Browsers refuse sound before a
// user gesture, so it plays only once a pointer or key press has unlocked it, pauses while the
// page is hidden or the volume is 0, and follows the volume with a short glide.
//
// Loading and starting to play are asynchronous and may finish after a later volume change or
// after disposal, so every step checks the current state again before it acts.

/** Time constant of the gain's approach to a new volume, seconds. */
export const MUSIC_GLIDE_S = 0.08;

/**
 * How often the in-memory track is opened again after the media stack refused it, and the wait
 * before the first try (doubled each time). WebKitGTK's media stack now and then fails to read a
 * blob on a busy machine although the same bytes play on the next try.
 */
export const MUSIC_REOPEN_TRIES = 3;
export const MUSIC_REOPEN_WAIT_MS = 400;

export interface MusicPlayer {
  /** Volume 0 to 1; the gain follows its square, so half volume is a quarter of the amplitude. */
  setVolume(volume: number): void;
  dispose(): void;
}

interface AudioSessionNavigator {
  audioSession?: { type: string };
}

interface Graph {
  context: AudioContext;
  gain: GainNode;
}

export interface MusicEnvironment {
  window: Window;
  document: Document;
  fetch: typeof fetch;
  /** The wait before the first reopening of a refused track; tests shorten it. */
  reopenWaitMs?: number;
}

export function createMusicPlayer(
  track: string,
  env: MusicEnvironment = { window, document, fetch: (...a) => fetch(...a) },
): MusicPlayer {
  const { window: win, document: doc } = env;
  const element = doc.createElement('audio');
  element.loop = true;
  element.preload = 'auto';
  let graph: Graph | null = null;
  let volume = 0;
  let unlocked = false;
  let disposed = false;
  let objectUrl: string | null = null;
  let reopened = 0;
  let reopenTimer: ReturnType<typeof setTimeout> | undefined;
  const download = new AbortController();

  // Mixes with other sound and follows the device's silent switch where the browser knows this.
  const session = (win.navigator as AudioSessionNavigator).audioSession;
  if (session) session.type = 'ambient';

  const hidden = () => doc.visibilityState === 'hidden';

  function makeGraph(): Graph | null {
    const Context = (win as Window & { AudioContext?: typeof AudioContext }).AudioContext;
    if (!Context) return null;
    const context = new Context();
    const gain = context.createGain();
    gain.gain.value = volume * volume;
    context.createMediaElementSource(element).connect(gain).connect(context.destination);
    return { context, gain };
  }

  async function play(): Promise<void> {
    try {
      graph ??= makeGraph();
      if (!graph) return;
      // Not awaited: a web view without a sound device (or still waiting for a trusted gesture)
      // may leave the resume pending for good, and the element must not wait on it.
      graph.context.resume().catch(() => {});
      await element.play();
    } catch (error) {
      if (error instanceof DOMException && error.name === 'NotAllowedError') unlocked = false;
    }
  }

  const shouldPlay = () => unlocked && volume > 0 && !hidden();

  function update(): void {
    if (disposed) return;
    if (shouldPlay()) void play();
    else element.pause();
  }

  function unlock(): void {
    if (unlocked || disposed) return;
    unlocked = true;
    update();
  }

  async function load(): Promise<void> {
    let source = track;
    try {
      const answer = await env.fetch(track, { signal: download.signal });
      if (answer.ok) {
        const blob = await answer.blob();
        if (disposed) return;
        objectUrl = URL.createObjectURL(blob);
        source = objectUrl;
      }
    } catch {
      // Streamed from its address instead.
    }
    if (disposed) return;
    element.src = source;
    update();
  }

  // The track in memory that the element could not open is opened again a few times; after that
  // the element streams it from its address, as after a failed download.
  function refused(): void {
    if (disposed || !objectUrl || !element.src.startsWith('blob:')) return;
    if (reopened >= MUSIC_REOPEN_TRIES) {
      URL.revokeObjectURL(objectUrl);
      objectUrl = null;
      element.src = track;
      update();
      return;
    }
    const wait = (env.reopenWaitMs ?? MUSIC_REOPEN_WAIT_MS) * 2 ** reopened;
    reopened += 1;
    reopenTimer = setTimeout(() => {
      if (disposed || !objectUrl) return;
      element.load();
      update();
    }, wait);
  }
  element.addEventListener('error', refused);

  // Capture, so that a control that stops the event still counts as the gesture.
  win.addEventListener('pointerdown', unlock, true);
  win.addEventListener('keydown', unlock, true);
  doc.addEventListener('visibilitychange', update);
  void load();

  return {
    setVolume(next) {
      volume = Math.min(1, Math.max(0, next));
      if (graph) {
        const { gain, context } = graph;
        gain.gain.setTargetAtTime(volume * volume, context.currentTime, MUSIC_GLIDE_S);
      }
      update();
    },
    dispose() {
      disposed = true;
      download.abort();
      clearTimeout(reopenTimer);
      element.removeEventListener('error', refused);
      element.pause();
      win.removeEventListener('pointerdown', unlock, true);
      win.removeEventListener('keydown', unlock, true);
      doc.removeEventListener('visibilitychange', update);
      if (objectUrl) URL.revokeObjectURL(objectUrl);
      objectUrl = null;
      element.removeAttribute('src');
      element.load();
      if (graph) void graph.context.close().catch(() => {});
      graph = null;
    },
  };
}
