import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShareOutcome } from '../platform/bridge';
import { ShareResult } from './share-result.svelte';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('share result', () => {
  it('shows copied for 2.5 s, restarted by a second share; shared shows nothing', async () => {
    const result = new ShareResult();
    let outcome: ShareOutcome = 'copied';
    const texts: string[] = [];
    const share = async (text: string) => (texts.push(text), outcome);

    await result.share(share, 'come in');
    expect(texts).toEqual(['come in']);
    expect(result.current).toBe('copied');
    await vi.advanceTimersByTimeAsync(2000);
    outcome = 'failed';
    await result.share(share, 'come in');
    await vi.advanceTimersByTimeAsync(2000);
    expect(result.current).toBe('failed');
    await vi.advanceTimersByTimeAsync(500);
    expect(result.current).toBe(null);

    outcome = 'copied';
    await result.share(share, 'come in');
    outcome = 'shared';
    await result.share(share, 'come in');
    expect(result.current).toBe(null);
  });
});
