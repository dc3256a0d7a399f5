import { describe, expect, it } from 'vitest';
import { storeLink } from './store-links';

const IDS = { play: 'example.nook', appStore: '0000000000', microsoft: '9NEXAMPLE000' };

describe('storeLink', () => {
  it.each([
    ['play', IDS, 'https://play.google.com/store/apps/details?id=example.nook'],
    ['app-store', IDS, 'https://apps.apple.com/app/id0000000000?action=write-review'],
    ['mac-app-store', IDS, 'macappstore://apps.apple.com/app/id0000000000?action=write-review'],
    ['microsoft-store', IDS, 'ms-windows-store://review/?ProductId=9NEXAMPLE000'],
    // The id is a configuration value: it is encoded, never trusted to be URL-safe.
    [
      'play',
      { play: 'a b&c=d/é' },
      'https://play.google.com/store/apps/details?id=a%20b%26c%3Dd%2F%C3%A9',
    ],
    ['web', IDS, ''],
    ['direct', IDS, ''],
    ['constructor', IDS, ''],
    ['mac-app-store', { ...IDS, appStore: '' }, ''],
    ['play', { appStore: '1' }, ''],
  ])('%s with %j', (channel, ids, link) => {
    expect(storeLink(channel, ids)).toBe(link);
  });
});
