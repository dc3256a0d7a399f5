import { describe, expect, it } from 'vitest';
import { contentServerBase, fileAddress, latestAddress } from './server';

describe('content server addresses', () => {
  it.each<['native' | 'web', string]>([
    ['native', 'https://content.example/api'],
    ['web', 'http://127.0.0.1:8123/api'],
  ])('in the %s variant the base is %s', (kind, base) => {
    expect(contentServerBase(kind, 'https://content.example/api/', 'http://127.0.0.1:8123')).toBe(
      base,
    );
  });

  it('names the two endpoints under the base', () => {
    expect(latestAddress('https://c.example/api')).toBe('https://c.example/api/content/latest');
    expect(fileAddress('https://c.example/api', 'ab'.repeat(32))).toBe(
      `https://c.example/api/content/files/${'ab'.repeat(32)}`,
    );
  });
});
