import { describe, expect, it } from 'vitest';
import { type DeviceNavigator, isTouchDevice, preferredLocales } from './device';

const nav = (over: Partial<DeviceNavigator>): DeviceNavigator => ({
  userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15',
  maxTouchPoints: 0,
  languages: ['en-US'],
  language: 'en-US',
  ...over,
});

describe('isTouchDevice', () => {
  it.each<[Partial<DeviceNavigator>, boolean]>([
    [{}, false],
    [{ maxTouchPoints: 1 }, false],
    [{ maxTouchPoints: 5 }, true],
    [{ userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)' }, true],
    [{ userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)' }, true],
    [{ userAgent: 'Mozilla/5.0 (iPod touch; CPU iPhone OS 12_0 like Mac OS X)' }, true],
    [{ userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8)' }, true],
  ])('%j → %s', (over, touch) => {
    expect(isTouchDevice(nav(over))).toBe(touch);
  });
});

describe('preferredLocales', () => {
  it('is the preferred list, or the one language when that list is empty', () => {
    expect(preferredLocales(nav({ languages: ['de-CH', 'en-GB'] }))).toEqual(['de-CH', 'en-GB']);
    expect(preferredLocales(nav({ languages: [], language: 'fr-FR' }))).toEqual(['fr-FR']);
  });
});
