// The music player: one track looping quietly behind the game. Browsers refuse sound before a
// user gesture, so it plays only once a pointer or key press has unlocked it, pauses while the
// page is hidden or the volume is 0, and follows the volume with a short glide.
//
// The downloaded track is decoded once, on first play, kept as 16-bit samples and played as a
// seamless loop on the audio clock (music-loop.ts): an audio element loops by seeking back to 0,
// which leaves a gap and a click at every wrap. The element is only the fallback, for a track
// that could not be downloaded or decoded.
//
// Loading, decoding and starting to play are asynchronous and may finish after a later volume
// change or after disposal, so every step checks the current state again before it acts.
import { createLoop, type LoopPlayer } from './music-loop';
import { pcm16From } from './music-pcm';

/** Time constant of the gain's approach to a new volume, seconds. */
export const MUSIC_GLIDE_S = 0.08;

/**
 * The track's sample rate. The audio graph runs at it where the browser allows, so that the
 * decoded track is neither resampled nor cut into buffers of another rate.
 */
export const MUSIC_RATE = 44100;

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
  /** The fallback element's way into the graph, made when the element first plays. */
  element?: MediaElementAudioSourceNode;
}

/** Where the sound comes from, as far as loading and decoding have got. */
type Source =
  | { kind: 'loading' }
  | { kind: 'downloaded'; track: Blob }
  | { kind: 'decoding' }
  | { kind: 'decoded'; loop: LoopPlayer }
  | { kind: 'element'; element: HTMLAudioElement };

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
  let source: Source = { kind: 'loading' };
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
    let context: AudioContext;
    try {
      context = new Context({ sampleRate: MUSIC_RATE });
    } catch {
      // A browser that cannot run at that rate: decoding resamples the track to the graph's.
      context = new Context();
    }
    const gain = context.createGain();
    gain.gain.value = volume * volume;
    gain.connect(context.destination);
    return { context, gain };
  }

  // The element, as a fallback: it plays `address` (the track in memory, or streamed).
  function useElement(address: string): void {
    const element = doc.createElement('audio');
    element.loop = true;
    element.preload = 'auto';
    element.addEventListener('error', () => refused(element));
    element.src = address;
    source = { kind: 'element', element };
  }

  async function decode(downloaded: Blob, into: Graph): Promise<void> {
    source = { kind: 'decoding' };
    try {
      const decoded = await into.context.decodeAudioData(await downloaded.arrayBuffer());
      if (disposed) return;
      source = { kind: 'decoded', loop: createLoop(into.context, into.gain, pcm16From(decoded)) };
    } catch {
      // Not decodable here: the element may still play it.
      if (disposed) return;
      objectUrl = URL.createObjectURL(downloaded);
      useElement(objectUrl);
    }
    update();
  }

  async function play(): Promise<void> {
    try {
      graph ??= makeGraph();
      if (!graph) return;
      // Not awaited: a web view without a sound device (or still waiting for a trusted gesture)
      // may leave the resume pending for good, and nothing must wait on it.
      graph.context.resume().catch(() => {});
      if (source.kind === 'downloaded') void decode(source.track, graph);
      else if (source.kind === 'decoded') source.loop.start();
      else if (source.kind === 'element') {
        const { element } = source;
        graph.element ??= graph.context.createMediaElementSource(element);
        graph.element.connect(graph.gain);
        await element.play();
      }
    } catch (error) {
      if (error instanceof DOMException && error.name === 'NotAllowedError') unlocked = false;
    }
  }

  function pause(): void {
    if (source.kind === 'element') source.element.pause();
    else if (source.kind === 'decoded' && graph) {
      source.loop.hold();
      graph.context.suspend().catch(() => {});
    }
  }

  const shouldPlay = () => unlocked && volume > 0 && !hidden();

  function update(): void {
    if (disposed) return;
    if (shouldPlay()) void play();
    else pause();
  }

  // A gesture unlocks the player; it also lifts an audio clock that a start without one left
  // suspended.
  function unlock(): void {
    if (disposed) return;
    const stalled = shouldPlay() && graph?.context.state === 'suspended';
    if (unlocked && !stalled) return;
    unlocked = true;
    update();
  }

  async function load(): Promise<void> {
    try {
      const answer = await env.fetch(track, { signal: download.signal });
      if (answer.ok) {
        const downloaded = await answer.blob();
        if (disposed) return;
        source = { kind: 'downloaded', track: downloaded };
        update();
        return;
      }
    } catch {
      // Streamed from its address instead.
    }
    if (disposed) return;
    useElement(track);
    update();
  }

  // The track in memory that the element could not open is opened again a few times; after that
  // the element streams it from its address, as after a failed download.
  function refused(element: HTMLAudioElement): void {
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
      win.removeEventListener('pointerdown', unlock, true);
      win.removeEventListener('keydown', unlock, true);
      doc.removeEventListener('visibilitychange', update);
      if (source.kind === 'decoded') source.loop.dispose();
      if (source.kind === 'element') {
        const { element } = source;
        element.pause();
        element.removeAttribute('src');
        element.load();
      }
      source = { kind: 'loading' };
      if (objectUrl) URL.revokeObjectURL(objectUrl);
      objectUrl = null;
      if (graph) void graph.context.close().catch(() => {});
      graph = null;
    },
  };
}
