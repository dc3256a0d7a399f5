import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../game/game-stand-ins';
import { readReviewState, REVIEW_KEY, ReviewPrompt } from './review';

const MIN = 60_000;

interface Run {
  /** The stored state before the start, as text. */
  stored?: string;
  channel: string;
  /** Days (as dates) on which the game starts, one start each. */
  starts: string[];
  /** After the last start: minutes passing, with the page hidden or a sheet open for some. */
  minutes: { for: number; hidden?: boolean; held?: boolean }[];
}

async function run({ stored, channel, starts, minutes }: Run) {
  const storage = memoryStorage();
  if (stored) storage.map.set(REVIEW_KEY, stored);
  const requests: number[] = [];
  let hidden = false;
  let held = false;
  let today = new Date();
  const prompt = new ReviewPrompt({
    heldBack: () => held,
    visible: () => !hidden,
    now: () => today,
  });
  const platform = {
    storage,
    channel: async () => channel,
    requestReview: async () => void requests.push(Date.now()),
  };
  const began = Date.now();
  for (const day of starts) {
    today = new Date(`${day}T12:00:00`);
    await prompt.start(platform);
  }
  for (const span of minutes) {
    hidden = span.hidden ?? false;
    held = span.held ?? false;
    await vi.advanceTimersByTimeAsync(span.for * MIN);
  }
  prompt.stop();
  return {
    state: JSON.parse(storage.map.get(REVIEW_KEY)!),
    requestedAt: requests.map((at) => (at - began) / 1000),
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('review prompt', () => {
  it.each([
    {
      name: 'two starts on one day count one day',
      run: {
        channel: 'mac-app-store',
        starts: ['2026-03-02', '2026-03-02'],
        minutes: [{ for: 6 }],
      },
      state: { days: 1, last: 'Mon Mar 02 2026', asked: 0 },
      requestedAt: [],
    },
    {
      name: 'the third day of use arms it; 5 visible minutes make the request',
      run: {
        channel: 'mac-app-store',
        starts: ['2026-03-02', '2026-03-05', '2026-03-09'],
        minutes: [{ for: 6 }],
      },
      state: { days: 3, last: 'Mon Mar 09 2026', asked: 1 },
      requestedAt: [300],
    },
    {
      name: 'time with the page hidden does not count',
      run: {
        stored: '{"days":2,"last":"Sun Mar 01 2026","asked":0}',
        channel: 'play',
        starts: ['2026-03-02'],
        minutes: [{ for: 3 }, { for: 10, hidden: true }, { for: 3 }],
      },
      state: { days: 3, last: 'Mon Mar 02 2026', asked: 1 },
      requestedAt: [(3 + 10 + 2) * 60],
    },
    {
      name: 'reached while a sheet is open: asked at the first tick after it closes',
      run: {
        stored: '{"days":5,"last":"Sun Mar 01 2026","asked":0}',
        channel: 'app-store',
        starts: ['2026-03-02'],
        minutes: [{ for: 7, held: true }, { for: 1 }],
      },
      state: { days: 6, last: 'Mon Mar 02 2026', asked: 1 },
      requestedAt: [7 * 60 + 10],
    },
    {
      name: 'the second request waits for the tenth day',
      run: {
        stored: '{"days":8,"last":"Sun Mar 01 2026","asked":1}',
        channel: 'play',
        starts: ['2026-03-02', '2026-03-03'],
        minutes: [{ for: 6 }],
      },
      state: { days: 10, last: 'Tue Mar 03 2026', asked: 2 },
      requestedAt: [300],
    },
    {
      name: 'after the second request none is ever made again',
      run: {
        stored: '{"days":40,"last":"Sun Mar 01 2026","asked":2}',
        channel: 'play',
        starts: ['2026-03-02'],
        minutes: [{ for: 30 }],
      },
      state: { days: 41, last: 'Mon Mar 02 2026', asked: 2 },
      requestedAt: [],
    },
    ...['web', 'direct'].map((channel) => ({
      name: `never in the ${channel} channel`,
      run: {
        stored: '{"days":9,"last":"Sun Mar 01 2026","asked":0}',
        channel,
        starts: ['2026-03-02'],
        minutes: [{ for: 30 }],
      },
      state: { days: 10, last: 'Mon Mar 02 2026', asked: 0 },
      requestedAt: [],
    })),
  ])('$name', async ({ run: plan, state, requestedAt }) => {
    const result = await run(plan);
    expect(result.state).toEqual(state);
    expect(result.requestedAt).toEqual(requestedAt);
  });

  it('a stop disarms the timer', async () => {
    const storage = memoryStorage();
    storage.map.set(REVIEW_KEY, '{"days":5,"last":"x","asked":0}');
    const requestReview = vi.fn(async () => {});
    const prompt = new ReviewPrompt({ heldBack: () => false, visible: () => true });
    await prompt.start({ storage, channel: async () => 'play', requestReview });
    prompt.stop();
    await vi.advanceTimersByTimeAsync(10 * MIN);
    expect(requestReview).not.toHaveBeenCalled();
  });

  it('reads junk under nook.review as zero', () => {
    const zero = { days: 0, last: '', asked: 0 };
    for (const junk of [
      null,
      '',
      '{',
      'null',
      '[1,2]',
      '"x"',
      '{"days":"3","last":4,"asked":null}',
    ])
      expect(readReviewState(junk)).toEqual(zero);
    expect(readReviewState('{"days":4,"last":"Mon Mar 02 2026"}')).toEqual({
      days: 4,
      last: 'Mon Mar 02 2026',
      asked: 0,
    });
  });
});
