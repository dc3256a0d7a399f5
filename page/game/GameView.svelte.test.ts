import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import GameView from './GameView.svelte';
import type { GameDeps } from './game.svelte';
import { memoryStorage, standInDeps, standInPlatform } from './game-stand-ins';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

function page(withOverlay: boolean) {
  const app = document.createElement('div');
  app.id = 'app';
  document.body.append(app);
  let overlay: HTMLElement | null = null;
  if (withOverlay) {
    overlay = document.createElement('div');
    overlay.dataset.boot = '';
    document.body.append(overlay);
  }
  return { app, overlay };
}

const neverStarts: Partial<GameDeps> = {
  loadContent: async () => ({
    start: async () => {
      throw new Error('no content on this device starts');
    },
    lastUpdate: async () => null,
  }),
};

async function failedGame(withOverlay: boolean) {
  const { app, overlay } = page(withOverlay);
  const deps = standInDeps({ ...neverStarts, overlay });
  const view = mount(GameView, { target: app, props: { deps } });
  await vi.advanceTimersByTimeAsync(1500);
  flushSync();
  return { app, overlay, deps, view };
}

describe('GameView', () => {
  it('shows the failure panel with the built-in texts inside the boot overlay', async () => {
    const { app, overlay, view } = await failedGame(true);
    const panel = overlay!.querySelector('[role="alert"]');
    expect(panel?.textContent).toContain('The game could not start.');
    expect(app.querySelector('[role="alert"]')).toBeNull();

    const retry = panel!.querySelector<HTMLButtonElement>('button.orrin-control.retry')!;
    expect(retry.textContent?.trim()).toBe('Try again');
    retry.click();
    flushSync();
    expect(overlay!.classList.contains('boot-failed')).toBe(false);
    expect(overlay!.querySelector('[role="alert"]')).toBeNull();
    await vi.advanceTimersByTimeAsync(1500);
    flushSync();
    expect(overlay!.querySelector('[role="alert"]')).not.toBeNull();
    unmount(view);
  });

  it('shows the failure panel in the game view when there is no overlay', async () => {
    const { app, view } = await failedGame(false);
    expect(app.querySelector('main.nook-game [role="alert"]')).not.toBeNull();
    unmount(view);
  });

  it('shows the canvas only while ready, and puts `nook` up only under automation', async () => {
    for (const automation of [false, true]) {
      const { app } = page(false);
      const deps = standInDeps({ automation });
      const view = mount(GameView, { target: app, props: { deps } });
      flushSync();
      expect(app.querySelector('canvas.screen')).toBeNull();
      expect('nook' in globalThis).toBe(automation);
      await vi.advanceTimersByTimeAsync(100);
      flushSync();
      expect(app.querySelector('canvas.screen')).not.toBeNull();
      unmount(view);
      expect('nook' in globalThis).toBe(false);
      document.body.replaceChildren();
    }
  });

  it('plays the music at the settings volume, shows the tips, and stops both when it goes', async () => {
    const { app } = page(false);
    const storage = memoryStorage();
    const music = { setVolume: vi.fn(), dispose: vi.fn() };
    const deps = standInDeps({
      loadPlatform: async () => standInPlatform(storage),
      music: () => music,
    });
    const view = mount(GameView, { target: app, props: { deps } });
    await vi.advanceTimersByTimeAsync(100);
    flushSync();
    expect(music.setVolume).toHaveBeenLastCalledWith(0.5);
    expect(app.querySelector('[role="status"]')).toBeNull();

    await vi.advanceTimersByTimeAsync(1500);
    flushSync();
    const card = app.querySelector('.stage [role="status"]')!;
    expect(card.textContent).toContain('tips.look');
    card.querySelector('button')!.click();
    await vi.advanceTimersByTimeAsync(0);
    flushSync();
    expect(app.querySelector('[role="status"]')).toBeNull();
    expect(storage.map.get('nook.tips')).toBe('["look"]');
    // The review prompt counted the day.
    expect(JSON.parse(storage.map.get('nook.review')!)).toMatchObject({ days: 1, asked: 0 });

    unmount(view);
    expect(music.dispose).toHaveBeenCalledOnce();
  });
});
