import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../game/game-stand-ins';
import { type Signal, SignalLog } from '../game/signal-log';
import { readTipsSeen, tipTextKey, Tips, TIPS_KEY } from './tips.svelte';

// A step of a sequence: wait, log a signal, dismiss, open or close a sheet, restart.
type Step = number | Signal | 'dismiss' | 'open' | 'close' | 'restart';

let sheetOpen = $state(false);

async function play(stored: string | null, steps: Step[]) {
  const storage = memoryStorage();
  if (stored !== null) storage.map.set(TIPS_KEY, stored);
  const log = new SignalLog();
  const tips = new Tips({ log, heldBack: () => sheetOpen });
  const shown: string[] = [];
  const note = () => {
    const last = shown.at(-1);
    const now = tips.current ?? '-';
    if (last !== now) shown.push(now);
  };
  void tips.start(storage);
  await vi.advanceTimersByTimeAsync(0);
  for (const step of steps) {
    if (typeof step === 'number') {
      // Step through the time, so that a tip shown midway is seen.
      for (let t = 0; t < step; t += 100) {
        await vi.advanceTimersByTimeAsync(Math.min(100, step - t));
        note();
      }
    } else if (step === 'dismiss') tips.dismiss();
    else if (step === 'open') sheetOpen = true;
    else if (step === 'close') sheetOpen = false;
    else if (step === 'restart') void tips.restart();
    else log.log(step);
    await vi.advanceTimersByTimeAsync(0);
    note();
  }
  return { shown: shown.join(' '), stored: storage.map.get(TIPS_KEY) ?? null };
}

const orbit = (yaw: number, pitch = 0): Signal => ({ kind: 'orbit', yaw, pitch });

beforeEach(() => {
  vi.useFakeTimers();
  sheetOpen = false;
});
afterEach(() => vi.useRealTimers());

describe('tips', () => {
  it.each([
    {
      name: 'the look tip shows 1.5 s after the first start, not before',
      stored: null,
      steps: [1400, 200],
      shown: '- look',
      saved: null,
    },
    {
      name: 'a sheet opened before then holds the tip back while it is open',
      stored: null,
      steps: [1000, 'open', 3000],
      shown: '-',
      saved: null,
    },
    {
      name: 'and the tip shows once it closes',
      stored: null,
      steps: [1000, 'open', 3000, 'close'],
      shown: '- look',
      saved: null,
    },
    {
      name: 'a turn of 4 degrees does not complete the look tip, one of 6 does',
      stored: null,
      steps: [orbit(0), 1500, orbit(4), 10, orbit(6), 10],
      shown: '- look -',
      saved: '["look"]',
    },
    {
      name: 'dismissing the walk tip stores look, walk and the sit tip follows 1.5 s later',
      stored: '["look"]',
      steps: [1500, 'dismiss', 1400, 200],
      shown: '- walk - sit',
      saved: '["look","walk"]',
    },
    {
      name: 'an arrival completes the walk tip, a seat the sit tip, and nothing follows',
      stored: '["look"]',
      steps: [1500, { kind: 'arrived' }, 1500, { kind: 'seated' }, 5000],
      shown: '- walk - sit -',
      saved: '["look","walk","sit"]',
    },
    {
      name: 'a stored list with sit and a stranger shows look, then walk, never sit',
      stored: '["sit","jump"]',
      steps: [1500, 'dismiss', 1500, 'dismiss', 5000],
      shown: '- look - walk -',
      saved: '["sit","look","walk"]',
    },
    {
      name: 'all seen: nothing shows',
      stored: '["walk","sit","look"]',
      steps: [5000],
      shown: '-',
      saved: '["walk","sit","look"]',
    },
    {
      name: 'restart forgets the tips at once and starts again from look',
      stored: '["look","walk","sit"]',
      steps: ['restart', 10, 1500],
      shown: '- look',
      saved: '[]',
    },
    {
      name: 'a restart while a tip shows ends it; the old run stores nothing more',
      stored: null,
      steps: [1500, 'restart', 10, orbit(30), 1500, 'dismiss', 10],
      shown: '- look - look -',
      saved: '["look"]',
    },
  ] satisfies {
    name: string;
    stored: string | null;
    steps: Step[];
    shown: string;
    saved: string | null;
  }[])('$name', async ({ stored, steps, shown, saved }) => {
    const result = await play(stored, steps);
    expect(result.shown).toBe(shown);
    expect(result.stored).toBe(saved);
  });

  it('reads junk under nook.tips as none seen', () => {
    for (const junk of [null, '', '{', '"look"', '{"look":1}', '7', 'null'])
      expect(readTipsSeen(junk)).toEqual([]);
    expect(readTipsSeen('["sit", 3, "look", "look"]')).toEqual(['look', 'sit']);
  });

  it('words the walk and sit tips by pointer kind', () => {
    expect(tipTextKey('look', 'touch')).toBe('tips.look');
    expect(tipTextKey('walk', 'mouse')).toBe('tips.walk.mouse');
    expect(tipTextKey('sit', 'touch')).toBe('tips.sit.touch');
  });
});
