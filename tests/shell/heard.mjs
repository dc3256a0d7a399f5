// What reached the sound server's null sink: reads a recording of its monitor (raw 16-bit stereo
// at 44.1 kHz), finds the stretch from the first to the last 100 ms that carry sound, and prints
// its length, its quietest 100 ms (RMS, full scale 1) and its longest run of silence (both
// channels within 2 steps of 0), in milliseconds, with where it ends, in seconds from the first
// sound, and the largest step between two frames. A stall of the sound shows as a silence or a
// quiet 100 ms, a click as a step. The first and last 200 ms are left out of the
// silence and the steps: the sound server's stream may catch up there as it starts and stops.
//
//   node tests/shell/heard.mjs <recording.raw>
import { readFileSync } from 'node:fs';

const RATE = 44100;
const BLOCK = RATE / 10;
/** A 100 ms block at or above this RMS carries sound. */
const SOUND_RMS = 0.002;

const bytes = readFileSync(process.argv[2]);
const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4) * 2);
const blocks = Math.floor(samples.length / 2 / BLOCK);
const rms = (block) => {
  let sum = 0;
  for (let i = block * BLOCK * 2; i < (block + 1) * BLOCK * 2; i += 1) sum += samples[i] * samples[i];
  return Math.sqrt(sum / (2 * BLOCK)) / 32768;
};
const loudness = Array.from({ length: blocks }, (_, block) => rms(block));
const first = loudness.findIndex((value) => value >= SOUND_RMS);
const last = loudness.findLastIndex((value) => value >= SOUND_RMS);
const EDGE = 2 * BLOCK;
let longest = 0;
let longestEnds = 0;
let run = 0;
let step = 0;
for (let i = first * BLOCK + EDGE; first >= 0 && i < (last + 1) * BLOCK - EDGE; i += 1) {
  step = Math.max(step, Math.abs(samples[2 * i] - samples[2 * i - 2]), Math.abs(samples[2 * i + 1] - samples[2 * i - 1]));
  const quiet = Math.abs(samples[2 * i]) <= 2 && Math.abs(samples[2 * i + 1]) <= 2;
  run = quiet ? run + 1 : 0;
  if (run > longest) longestEnds = i;
  longest = Math.max(longest, run);
}
const stretch = first < 0 ? [] : loudness.slice(first, last + 1);
console.log(
  JSON.stringify({
    recordedSeconds: blocks / 10,
    soundingSeconds: stretch.length / 10,
    quietestRms: stretch.length ? Number(Math.min(...stretch).toFixed(5)) : 0,
    longestSilenceMs: Math.round((longest / RATE) * 1000),
    longestSilenceEndsS: Number(((longestEnds - first * BLOCK) / RATE).toFixed(3)),
    largestStep: Number((step / 32768).toFixed(6)),
  }),
);
