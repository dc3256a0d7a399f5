import { afterEach, describe, expect, it, vi } from 'vitest';
import { reportError } from './error-report';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('reportError', () => {
  it.each<[string, unknown, string]>([
    [
      'a core failure names its file',
      Object.assign(new Error('[\n  {\n    "code": "pattern"\n  }\n]'), { file: 'palette.json' }),
      'content start-up failed: palette.json: [\n  {\n    "code": "pattern"\n  }\n]',
    ],
    [
      'a failure without a file',
      new Error('room nook is missing'),
      'content start-up failed: room nook is missing',
    ],
    [
      'an empty file name is no file',
      Object.assign(new Error('x'), { file: '' }),
      'content start-up failed: x',
    ],
    ['a thrown value that is not an Error', 'lost', 'content start-up failed: lost'],
  ])('%s', (_, error, text) => {
    const console_ = vi.spyOn(console, 'error').mockImplementation(() => {});
    reportError('content start-up', error);
    expect(console_).toHaveBeenCalledExactlyOnceWith(text);
  });
});
