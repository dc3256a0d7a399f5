// Plays a decoded track as a seamless loop: the track is cut into short buffers that are
// scheduled back to back on the audio clock, each starting on the frame where the one before
// ends, and the buffer that holds the track's end carries on with its start. (An audio element
// loops by seeking back to 0, which leaves a gap at every wrap.)
//
// Only a few seconds are ever queued, and the few buffers are reused, so nothing but the 16-bit
// track is held. Pausing is the caller's: suspending the audio clock holds what is queued.
import { type Pcm16Track, readLooped } from './music-pcm';

/** Length of one scheduled buffer, seconds. */
export const LOOP_CHUNK_S = 1;
/** How far ahead of the audio clock buffers are queued, seconds. */
export const LOOP_AHEAD_S = 2.5;
/** How often the queue is topped up while playing, milliseconds. */
export const LOOP_TICK_MS = 250;
/** The least time ahead at which a buffer can still be started in time, seconds. */
const LOOP_LATE_S = 0.05;

export interface LoopTimers {
  setInterval(run: () => void, ms: number): ReturnType<typeof setInterval>;
  clearInterval(id: ReturnType<typeof setInterval>): void;
}

export interface LoopPlayer {
  /** Keeps the queue topped up (call again after resuming the clock; repeated calls are free). */
  start(): void;
  /** Stops topping up; what is queued stays queued. */
  hold(): void;
  /** Stops and drops everything queued. */
  dispose(): void;
}

export function createLoop(
  context: BaseAudioContext,
  output: AudioNode,
  track: Pcm16Track,
  timers: LoopTimers = globalThis,
): LoopPlayer {
  const rate = track.rate;
  const chunkFrames = Math.round(LOOP_CHUNK_S * rate);
  const channels = track.channels.length;
  const scratch = Array.from({ length: channels }, () => new Float32Array(chunkFrames));
  const free: AudioBuffer[] = [];
  const queued = new Set<AudioBufferSourceNode>();
  // The track's frame that the next buffer starts with, and the audio clock's frame it starts at.
  let position = 0;
  let startFrame: number | null = null;
  let timer: ReturnType<typeof setInterval> | undefined;

  function queueOne(at: number): void {
    const buffer = free.pop() ?? context.createBuffer(channels, chunkFrames, rate);
    position = readLooped(track, position, scratch);
    for (let c = 0; c < channels; c += 1) buffer.copyToChannel(scratch[c]!, c);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(output);
    source.onended = () => {
      source.disconnect();
      queued.delete(source);
      free.push(buffer);
    };
    queued.add(source);
    source.start(at);
  }

  function topUp(): void {
    if (context.state === 'closed') return;
    const now = context.currentTime;
    // First start, or the clock ran past the queue (a stalled output): start afresh a little
    // ahead, on a whole frame, so that the buffers meet exactly.
    if (startFrame === null || startFrame / rate < now + LOOP_LATE_S)
      startFrame = Math.ceil((now + 2 * LOOP_LATE_S) * rate);
    while (startFrame / rate < now + LOOP_AHEAD_S) {
      queueOne(startFrame / rate);
      startFrame += chunkFrames;
    }
  }

  return {
    start() {
      topUp();
      timer ??= timers.setInterval(topUp, LOOP_TICK_MS);
    },
    hold() {
      if (timer !== undefined) timers.clearInterval(timer);
      timer = undefined;
    },
    dispose() {
      this.hold();
      for (const source of queued) {
        source.onended = null;
        try {
          source.stop();
        } catch {
          // Never started: nothing to stop.
        }
        source.disconnect();
      }
      queued.clear();
      free.length = 0;
    },
  };
}
