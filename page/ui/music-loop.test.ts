import { describe, expect, it } from 'vitest';
import { createLoop, LOOP_TICK_MS } from './music-loop';
import { type Pcm16Track, readLooped } from './music-pcm';

/** A track of `frames` frames whose samples differ everywhere, so that any slip shows. */
function track(frames: number, rate = 44100): Pcm16Track {
  const channels = [0, 1].map((c) =>
    Int16Array.from({ length: frames }, (_, i) => ((i * 7919 + c * 104729) % 60000) - 30000),
  );
  return { rate, frames, channels };
}

describe('looped reading', () => {
  it('carries on from the end with the start, exactly', () => {
    const looped = track(10);
    const into = [new Float32Array(7), new Float32Array(7)];
    expect(readLooped(looped, 6, into)).toBe(3);
    const expected = [6, 7, 8, 9, 0, 1, 2].map((i) => looped.channels[1]![i]! / 32768);
    expect([...into[1]!]).toEqual(expected);
    // Longer than the track: it wraps more than once.
    const long = [new Float32Array(25)];
    expect(readLooped(looped, 0, long)).toBe(5);
    expect(long[0]![24]).toBe(looped.channels[0]![4]! / 32768);
  });
});

describe('seamless loop', () => {
  it('plays the track back to back on the audio clock, continuous at every buffer and wrap', async () => {
    const rate = 44100;
    // 1.3 s: the wrap falls inside a buffer, and the buffers' own seams fall elsewhere.
    const looped = track(Math.round(1.3 * rate), rate);
    const seconds = 4;
    const context = new OfflineAudioContext(2, seconds * rate, rate);
    // The topping-up timer runs at the audio clock's ticks, rendering held at each.
    let tick = () => {};
    const loop = createLoop(context, context.destination, looped, {
      setInterval: (run) => ((tick = run), 0 as unknown as ReturnType<typeof setInterval>),
      clearInterval: () => {},
    });
    for (let at = LOOP_TICK_MS / 1000; at < seconds; at += LOOP_TICK_MS / 1000) {
      void context.suspend(at).then(() => {
        tick();
        void context.resume();
      });
    }
    loop.start();
    const rendered = await context.startRendering();

    const first = rendered.getChannelData(0).findIndex((value) => value !== 0);
    expect(first).toBeGreaterThan(0);
    for (let c = 0; c < 2; c += 1) {
      const out = rendered.getChannelData(c);
      let worst = 0;
      for (let i = first; i < out.length; i += 1) {
        const wanted = looped.channels[c]![(i - first) % looped.frames]! / 32768;
        worst = Math.max(worst, Math.abs(out[i]! - wanted));
      }
      expect(worst).toBeLessThan(1e-6);
    }
    loop.dispose();
  });
});
