import { describe, expect, it, vi } from 'vitest';
import { type ShareNavigator, shareFallback } from './share';

const refused = () => Promise.reject(new DOMException('no', 'NotAllowedError'));

describe('shareFallback', () => {
  it.each<[string, ShareNavigator, string]>([
    [
      'the system share succeeds',
      { share: async () => {}, clipboard: { writeText: refused } },
      'shared',
    ],
    [
      'the user dismisses the system share',
      { share: () => Promise.reject(new DOMException('cancelled', 'AbortError')) },
      'shared',
    ],
    ['no system share: the clipboard', { clipboard: { writeText: async () => {} } }, 'copied'],
    [
      'the system share fails otherwise: the clipboard',
      { share: refused, clipboard: { writeText: async () => {} } },
      'copied',
    ],
    [
      'an AbortError that is not a DOM exception is a failure like any other',
      {
        share: () => Promise.reject(Object.assign(new Error('x'), { name: 'AbortError' })),
        clipboard: { writeText: async () => {} },
      },
      'copied',
    ],
    ['no system share, clipboard refused', { clipboard: { writeText: refused } }, 'failed'],
    ['neither exists', {}, 'failed'],
  ])('%s', async (_, nav, outcome) => {
    expect(await shareFallback('look at my cat', nav)).toBe(outcome);
  });

  it('gives the text to the system share, and copies only when that did not happen', async () => {
    const share = vi.fn(refused);
    const writeText = vi.fn(async () => {});
    await shareFallback('look at my cat', { share, clipboard: { writeText } });
    expect(share).toHaveBeenCalledExactlyOnceWith({ text: 'look at my cat' });
    expect(writeText).toHaveBeenCalledExactlyOnceWith('look at my cat');

    writeText.mockClear();
    await shareFallback('x', { share: async () => {}, clipboard: { writeText } });
    expect(writeText).not.toHaveBeenCalled();
  });
});
