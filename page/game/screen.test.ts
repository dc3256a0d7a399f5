import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { config } from '../config';
import { Messages } from '../content/messages';
import type { Platform, ShareOutcome } from '../platform/bridge';
import { Game } from './game.svelte';
import { standInDeps, standInPlatform, standInViews, STAND_IN_WEATHER } from './game-stand-ins';
import { Screen } from './screen.svelte';
import { SHARE_RESULT_MS } from './sheet-events';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function runningScreen(
  share: (text: string) => Promise<ShareOutcome> = async () => 'shared',
) {
  const views = standInViews();
  const platform = { ...standInPlatform(), share: vi.fn(share), openUrl: vi.fn(async () => {}) };
  const messages = new Messages();
  const deps = standInDeps({
    createRoomView: views.create,
    loadPlatform: async () => platform as unknown as Platform,
    messages,
  });
  const game = new Game(deps);
  game.canvas = document.createElement('canvas');
  const stop = game.mount();
  await vi.advanceTimersByTimeAsync(100);
  // The game installed the bundle's texts as it started; these stand in for them.
  messages.install(
    {
      'en-US': {
        settings: { shareText: 'Come and see {url}' },
        now: { temperature: '{value}°', clear: 'Clear' },
      },
    },
    'en-US',
  );
  const screen = new Screen(game, { messages });
  return { game, screen, view: views.views.at(-1)!, platform, stop };
}

describe('Screen', () => {
  it('toggles one sheet at a time, leaving a look-closer view first', async () => {
    const { screen, view, stop } = await runningScreen();
    screen.toggle('world');
    expect(screen.open).toBe('world');
    screen.toggle('settings');
    expect(screen.open).toBe('settings');
    screen.toggle('settings');
    expect(screen.open).toBeNull();

    view.focused = () => 'painting';
    screen.toggle('lights');
    screen.home();
    expect(view.calls.filter(([name]) => name === 'unfocus' || name === 'walkHome')).toEqual([
      ['unfocus'],
      ['unfocus'],
      ['walkHome'],
    ]);
    stop();
  });

  it('closes the info sheet when the layout stops floating', async () => {
    const { screen, stop } = await runningScreen();
    screen.setFloating(true);
    screen.toggle('info');
    screen.setFloating(true);
    expect(screen.open).toBe('info');
    screen.setFloating(false);
    expect(screen.open).toBeNull();
    screen.toggle('world');
    screen.setFloating(true);
    screen.setFloating(false);
    expect(screen.open).toBe('world');
    stop();
  });

  it('keeps the same info record and live snapshot while their content is unchanged', async () => {
    const { game, screen, view, stop } = await runningScreen();
    game.settings = { ...game.settings, weather: 'live' };
    screen.refresh();
    const [record, snapshot] = [screen.info, game.liveWeather];
    expect(record).toMatchObject({ temperature: '21°', icon: 'sun' });
    expect(snapshot).toEqual({ ...STAND_IN_WEATHER, temperature: undefined });
    screen.refresh();
    expect(screen.info).toBe(record);
    expect(game.liveWeather).toBe(snapshot);

    view.weather = () => ({ ...STAND_IN_WEATHER, precip: 'rain', intensity: 0.5 });
    screen.refresh();
    expect(screen.info).not.toBe(record);
    expect(game.liveWeather?.precip).toBe('rain');
    stop();
  });

  it('shows a copied share for a while, restarted by another share', async () => {
    const { screen, platform, stop } = await runningScreen(async () => 'copied');
    await screen.events.share();
    expect(platform.share).toHaveBeenCalledWith(`Come and see ${config.websiteOrigin}/`);
    expect(screen.shared).toBe('copied');
    await vi.advanceTimersByTimeAsync(SHARE_RESULT_MS - 500);
    await screen.events.share();
    await vi.advanceTimersByTimeAsync(SHARE_RESULT_MS - 1);
    expect(screen.shared).toBe('copied');
    await vi.advanceTimersByTimeAsync(1);
    expect(screen.shared).toBeNull();
    stop();
  });

  it('opens the website pages on the page’s own origin in the browser', async () => {
    const { screen, platform, stop } = await runningScreen();
    screen.events.page('terms');
    expect(platform.openUrl).toHaveBeenCalledWith(`${location.origin}/legal/`);
    stop();
  });
});
