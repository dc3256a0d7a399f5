import { describe, expect, it, vi } from 'vitest';
import { rememberAnswers } from './remembered-answers';

describe('rememberAnswers', () => {
  it('asks once per question, asks again after a failure, and keeps only the last few', () => {
    let failing = true;
    const ask = vi.fn((kind: string, text: string) => {
      if (text === 'flaky' && failing) throw new Error('misjudged');
      return `${kind}:${text}`;
    });
    const { ask: remembered, forget } = rememberAnswers(ask, 2);

    expect([remembered('manifest', 'a'), remembered('manifest', 'a')]).toEqual([
      'manifest:a',
      'manifest:a',
    ]);
    expect(remembered('game', 'a')).toBe('game:a'); // the kind is part of the question
    expect(ask).toHaveBeenCalledTimes(2);

    expect(() => remembered('manifest', 'flaky')).toThrow('misjudged');
    failing = false;
    expect(remembered('manifest', 'flaky')).toBe('manifest:flaky');
    expect(ask).toHaveBeenCalledTimes(4);

    remembered('manifest', 'a'); // dropped for the two asked since
    expect(ask).toHaveBeenCalledTimes(5);
    forget();
    remembered('manifest', 'a');
    expect(ask).toHaveBeenCalledTimes(6);
  });
});
