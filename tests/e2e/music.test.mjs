// The music on the game page in Chromium: silent until a gesture and a volume above 0, then the
// audio graph runs and the gain glides to the square of the slider's volume; hidden pauses, shown
// again resumes without a gesture.
import assert from 'node:assert/strict';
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

const playing = (page) =>
  page.evaluate(() => {
    const audio = window.__music.audios[0];
    return !!audio && !audio.paused;
  });

describe('music on the game page', () => {
  it('plays after a gesture at the slider volume, gliding, and pauses while hidden', async (t) => {
    const { context, page, bundle } = await openGame(browser, server.url, { init: watchMusic });
    t.after(() => context.close());
    assert.equal(bundle, 'loaded');
    // The track was downloaded whole and is played from memory.
    await page.waitForFunction(() => window.__music.audios[0]?.src.startsWith('blob:'));
    assert.equal(await page.evaluate(() => window.__music.urls.size), 1);

    // A gesture with the volume at 0: nothing plays, no audio graph is made.
    await page.locator('canvas.screen').click();
    await page.waitForTimeout(300);
    assert.equal(await playing(page), false);
    assert.equal(await page.evaluate(() => window.__music.gains.length), 0);

    await page.getByRole('button', { name: 'Settings' }).click();
    const slider = page.getByRole('slider', { name: 'Music' });
    await slider.fill('10');
    await page.waitForFunction(() => window.__music.contexts[0]?.state === 'running');
    await page.waitForFunction(() => !window.__music.audios[0].paused);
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
    await page.waitForFunction(() => window.__music.audios[0].currentTime > 0.2);

    await page.evaluate(() => window.__setHidden(true));
    assert.equal(await playing(page), false);
    await page.evaluate(() => window.__setHidden(false));
    await page.waitForFunction(() => !window.__music.audios[0].paused);

    // Back to 0: silent again, and it stays so.
    await slider.fill('0');
    assert.equal(await playing(page), false);
    await page.waitForTimeout(200);
    assert.equal(await playing(page), false);
    // One element, one graph and one download for the page's whole life.
    assert.deepEqual(
      await page.evaluate(() => [window.__music.audios.length, window.__music.gains.length]),
      [1, 1],
    );
  });
});
