// The music on the game page in Chromium: silent until a gesture and a volume above 0, then the
// audio graph runs and the gain glides to the square of the slider's volume; hidden pauses, shown
// again resumes without a gesture; and the loop's wrap, recorded from the graph's output, has no
// gap and no click.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { start } from '../../tools/serve.mjs';
import { built, launchBrowser, openGame, repoPath } from './harness.mjs';

let browser;
let server;

before(async () => {
  built('build/web/game/index.html');
  browser = await launchBrowser();
  server = await start({ root: repoPath('build/web'), port: 0 });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Watches the audio element, the gain nodes and the object addresses the page makes, and lets the
// test say whether the page is hidden.
function watchMusic() {
  const watched = { audios: [], gains: [], contexts: [], urls: new Set(), hidden: false };
  window.__music = watched;
  if (!localStorage.getItem('nook.settings')) localStorage.setItem('nook.settings', '{"music":0}');
  const createElement = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const element = createElement.call(this, name, options);
    if (String(name).toLowerCase() === 'audio') watched.audios.push(element);
    return element;
  };
  const createGain = AudioContext.prototype.createGain;
  AudioContext.prototype.createGain = function () {
    const gain = createGain.call(this);
    watched.gains.push(gain);
    watched.contexts.push(this);
    return gain;
  };
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = make(blob);
    watched.urls.add(url);
    return url;
  };
  Object.defineProperty(Document.prototype, 'visibilityState', {
    get: () => (watched.hidden ? 'hidden' : 'visible'),
  });
  Object.defineProperty(Document.prototype, 'hidden', { get: () => watched.hidden });
  window.__setHidden = (hidden) => {
    watched.hidden = hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

// The decoded track plays on the audio clock: playing is the graph's clock running.
const playing = (page) => page.evaluate(() => window.__music.contexts[0]?.state === 'running');
const clockStopped = (page) =>
  page.waitForFunction(() => window.__music.contexts[0].state === 'suspended');

describe('music on the game page', () => {
  it('plays after a gesture at the slider volume, gliding, and pauses while hidden', async (t) => {
    const { context, page, bundle } = await openGame(browser, server.url, { init: watchMusic });
    t.after(() => context.close());
    assert.equal(bundle, 'loaded');

    // A gesture with the volume at 0: nothing plays, no audio graph is made.
    await page.locator('canvas.screen').click();
    await page.waitForTimeout(300);
    assert.equal(await playing(page), false);
    assert.equal(await page.evaluate(() => window.__music.gains.length), 0);

    await page.getByRole('button', { name: 'Settings' }).click();
    const slider = page.getByRole('slider', { name: 'Music' });
    await slider.fill('10');
    await page.waitForFunction(() => window.__music.contexts[0]?.state === 'running');
    await page.waitForFunction(() => Math.abs(window.__music.gains[0].gain.value - 0.01) < 1e-3);

    // The gain, sampled every animation frame from before the change until it has arrived, rises
    // smoothly to 0.25. Sampling starts first and stops on arrival, not after a set time, since a
    // loaded machine may take longer to pass the change on or run the glide.
    await page.evaluate(() => {
      const gain = window.__music.gains[0].gain;
      const values = [];
      window.__glide = { values, done: false };
      const sample = () => {
        values.push(gain.value);
        if (Math.abs(gain.value - 0.25) < 0.002) window.__glide.done = true;
        else requestAnimationFrame(sample);
      };
      sample();
    });
    await slider.fill('50');
    await page.waitForFunction(() => window.__glide.done);
    const samples = await page.evaluate(() => window.__glide.values);
    assert.ok(
      samples.every((value, i) => i === 0 || value >= samples[i - 1] - 1e-6),
      `${samples}`,
    );
    assert.ok(
      samples.some((value) => value > 0.02 && value < 0.24),
      `no step between: ${samples}`,
    );
    assert.ok(Math.abs(samples.at(-1) - 0.25) < 0.002, `ends at ${samples.at(-1)}`);
    await page.waitForFunction(() => window.__music.contexts[0].currentTime > 0.2);

    await page.evaluate(() => window.__setHidden(true));
    await clockStopped(page);
    await page.evaluate(() => window.__setHidden(false));
    await page.waitForFunction(() => window.__music.contexts[0].state === 'running');

    // Back to 0: silent again, and it stays so.
    await slider.fill('0');
    await clockStopped(page);
    await page.waitForTimeout(200);
    assert.equal(await playing(page), false);
    // One graph and one download for the page's whole life, played from the decoded track, not
    // by an element, and no object address left to an element.
    assert.deepEqual(
      await page.evaluate(() => [window.__music.audios.length, window.__music.gains.length]),
      [0, 1],
    );
    const downloads = await page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .map((entry) => entry.name)
        .filter((name) => /\/lofi-[\w-]+\.ogg$/.test(name)),
    );
    assert.equal(downloads.length, 1, downloads.join(' '));
    assert.equal(await page.evaluate(() => window.__music.urls.size), 0);
  });

  it('loops without a gap or a click at the wrap', async (t) => {
    // A short loop of the same kind as the track stands in for it, so that it wraps within the
    // test: a cosine at 441 Hz, 100 frames a period, 2 s long, so the loop itself is seamless and
    // is at its peak where it wraps.
    const rate = 44100;
    const frames = 2 * rate;
    const amplitude = 0.5;
    const loop = cosineWav(rate, frames, amplitude);
    // The recorder's worklet module comes from the page's own origin (the shell's policy admits
    // no other), and worklet requests pass by the browser's request routing: the site is served
    // from a folder of links to the build with the module beside them.
    const root = await mkdtemp(join(tmpdir(), 'nook-music-'));
    t.after(() => rm(root, { recursive: true, force: true }));
    for (const entry of await readdir(repoPath('build/web')))
      await symlink(repoPath(`build/web/${entry}`), join(root, entry));
    await writeFile(join(root, '__recorder.js'), RECORDER);
    const own = await start({ root, port: 0 });
    t.after(() => own.close());

    const { context, page } = await openGame(browser, own.url, {
      init: recordOutput,
      initArg: { rate },
      until: 'load',
    });
    t.after(() => context.close());
    await page.route(/\/lofi-[\w-]+\.ogg$/, (route) =>
      route.fulfill({ body: loop, contentType: 'audio/wav' }),
    );
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.bundle);

    await page.locator('canvas.screen').click();
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('slider', { name: 'Music' }).fill('50');
    // Recorded from the music's first sound at a gain of 0.25, for two and a half wraps.
    const seconds = 5;
    await page.waitForFunction((wanted) => window.__output.frames >= wanted, seconds * rate, {
      timeout: 60_000,
    });
    const heard = await page.evaluate(() => window.__output.analyse());
    const gain = 0.25;
    // The loop's own largest step between frames, at the gain it plays at.
    const ownStep = amplitude * gain * 2 * Math.sin(Math.PI / 100);
    assert.ok(heard.peak > 0.9 * amplitude * gain, JSON.stringify(heard));
    assert.ok(heard.longestQuiet < 4, `a run of silence: ${JSON.stringify(heard)}`);
    assert.ok(heard.largestStep < 1.2 * ownStep, `a step of ${heard.largestStep} > ${ownStep}`);
    // The graph runs at the track's rate, so the decoded track is not resampled.
    assert.equal(heard.rate, rate);
  });
});

/** A stereo 16-bit WAV of a cosine at a hundredth of `rate`. */
function cosineWav(rate, frames, amplitude) {
  const bytes = Buffer.alloc(44 + frames * 4);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + frames * 4, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(2, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 4, 28);
  bytes.writeUInt16LE(4, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(frames * 4, 40);
  for (let i = 0; i < frames; i += 1) {
    const value = Math.round(amplitude * 32767 * Math.cos((2 * Math.PI * i) / 100));
    bytes.writeInt16LE(value, 44 + i * 4);
    bytes.writeInt16LE(value, 46 + i * 4);
  }
  return bytes;
}

// The audio thread's copy of what reaches the graph's output, in blocks posted to the page.
const RECORDER = `
registerProcessor('recorder', class extends AudioWorkletProcessor {
  process(inputs) {
    const channel = inputs[0]?.[0];
    if (channel) this.port.postMessage(channel.slice());
    return true;
  }
});
`;

// Taps whatever the page connects to its graph's output into a recorder on the audio thread,
// and keeps the frames from the moment the music is at its full gain.
function recordOutput({ rate }) {
  const kept = [];
  const output = { frames: 0, rate: 0 };
  window.__output = output;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    const context = this.context;
    if (target instanceof AudioDestinationNode && !output.tapped) {
      output.tapped = true;
      output.rate = context.sampleRate;
      const from = this;
      const gain = from instanceof GainNode ? from.gain : null;
      context.audioWorklet.addModule('/__recorder.js').then(() => {
        const recorder = new AudioWorkletNode(context, 'recorder');
        recorder.port.onmessage = ({ data }) => {
          if (gain && Math.abs(gain.value - 0.25) > 1e-4) return;
          if (!output.sounding && !data.some((value) => Math.abs(value) > 1e-3)) return;
          output.sounding = true;
          kept.push(data);
          output.frames += data.length;
        };
        connect.call(from, recorder);
        connect.call(recorder, context.destination);
      });
    }
    return result;
  };
  output.analyse = () => {
    const samples = new Float32Array(output.frames);
    let at = 0;
    for (const block of kept) samples.set(block, (at += block.length) - block.length);
    let largestStep = 0;
    let longestQuiet = 0;
    let quiet = 0;
    let peak = 0;
    // From the music's first sound on (the graph is at full gain before the track is decoded).
    const first = samples.findIndex((value) => Math.abs(value) > 1e-3);
    for (let i = first; i >= 0 && i < samples.length; i += 1) {
      peak = Math.max(peak, Math.abs(samples[i]));
      quiet = Math.abs(samples[i]) < 1e-4 ? quiet + 1 : 0;
      longestQuiet = Math.max(longestQuiet, quiet);
      if (i > first) largestStep = Math.max(largestStep, Math.abs(samples[i] - samples[i - 1]));
    }
    return {
      rate: output.rate,
      frames: first < 0 ? 0 : samples.length - first,
      peak,
      largestStep,
      longestQuiet,
      wanted: rate,
    };
  };
}
