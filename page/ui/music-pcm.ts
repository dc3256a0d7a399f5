// The decoded music track kept as 16-bit samples: half the memory of the decoder's floats, and
// exact, since the track was rendered at 16 bits before it was encoded. Reading wraps at the end,
// so a loop read from here is continuous to the sample.

export interface Pcm16Track {
  /** Frames per second. */
  rate: number;
  /** Frames per channel. */
  frames: number;
  /** One array of samples per channel, full scale 32768. */
  channels: Int16Array[];
}

const SCALE = 32768;

/** The decoded `buffer` as 16-bit samples, rounded to the nearest step and clipped. */
export function pcm16From(buffer: AudioBuffer): Pcm16Track {
  const channels: Int16Array[] = [];
  for (let c = 0; c < buffer.numberOfChannels; c += 1) {
    const data = buffer.getChannelData(c);
    const samples = new Int16Array(data.length);
    // Int16Array clips nothing on its own (it wraps), so clip before storing.
    for (let i = 0; i < data.length; i += 1) {
      const value = Math.round(data[i]! * SCALE);
      samples[i] = value > 32767 ? 32767 : value < -32768 ? -32768 : value;
    }
    channels.push(samples);
  }
  return { rate: buffer.sampleRate, frames: buffer.length, channels };
}

/**
 * Writes the `into[c].length` frames that follow frame `start` of the looping `track` into `into`
 * (one array per channel, as floats) and returns the frame after the last one written.
 */
export function readLooped(track: Pcm16Track, start: number, into: Float32Array[]): number {
  const length = into[0]?.length ?? 0;
  let frame = start % track.frames;
  let written = 0;
  while (written < length) {
    const run = Math.min(length - written, track.frames - frame);
    for (let c = 0; c < into.length; c += 1) {
      const samples = track.channels[Math.min(c, track.channels.length - 1)]!;
      const out = into[c]!;
      for (let i = 0; i < run; i += 1) out[written + i] = samples[frame + i]! / SCALE;
    }
    written += run;
    frame = (frame + run) % track.frames;
  }
  return frame;
}
