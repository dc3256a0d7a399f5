import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ContentOptions } from '../content/content-start';
import type { NookCore } from '../core/nook-core';
import type { Platform } from '../platform/bridge';

const loadCore = vi.fn<() => Promise<NookCore>>();
vi.mock('../core/load-core', () => ({ loadCore: () => loadCore() }));
let contentOptions: ContentOptions | undefined;
const contentStart = vi.fn<() => Promise<never>>();
vi.mock('../content/content-start', () => ({
  createContent: (options: ContentOptions) => {
    contentOptions = options;
    return { start: () => contentStart(), lastUpdate: vi.fn() };
  },
}));
vi.mock('../ui/music-track', () => ({ musicTrackUrl: 'lofi.ogg' }));

const { pageDeps } = await import('./page-deps');
const platform = { kind: 'web' } as Platform;

beforeEach(() => {
  loadCore.mockReset();
  contentOptions = undefined;
});

describe('the page core', () => {
  it('begins loading when the page is put together, before any attempt asks for it', async () => {
    let finish: (core: NookCore) => void = () => {};
    loadCore.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
    const deps = pageDeps(document);
    expect(loadCore).toHaveBeenCalledTimes(1);

    const content = deps.loadContent(platform);
    expect(contentOptions).toBeDefined(); // its reads begin while the core loads
    finish({} as NookCore);
    await expect(content).resolves.toBeDefined();
    expect(loadCore).toHaveBeenCalledTimes(1);
  });

  it('gives its early failure to the first attempt, and the next attempt loads afresh', async () => {
    loadCore.mockRejectedValueOnce(new Error('no core file'));
    loadCore.mockResolvedValueOnce({} as NookCore);
    const deps = pageDeps(document);
    await Promise.resolve();

    await expect(deps.loadContent(platform)).rejects.toThrow('no core file');
    await expect(deps.loadContent(platform)).resolves.toBeDefined();
    expect(loadCore).toHaveBeenCalledTimes(2);
  });

  it('sends the content calls to a fresh instance once the trapped one is renewed', async () => {
    const instance = (name: string) =>
      ({
        checkRecord: () => name,
        compareManifests: () => name,
        BundleLoader: name,
      }) as unknown as NookCore;
    loadCore.mockResolvedValueOnce(instance('first')).mockResolvedValueOnce(instance('fresh'));
    const deps = pageDeps(document);
    await deps.loadContent(platform);
    const { core, renewCore } = contentOptions!;
    expect([core.checkRecord('game', '{}'), core.BundleLoader]).toEqual(['first', 'first']);

    await renewCore();
    expect(loadCore).toHaveBeenCalledTimes(2);
    expect([
      core.checkRecord('game', '{}'),
      core.compareManifests('', ''),
      core.BundleLoader,
    ]).toEqual(['fresh', 'fresh', 'fresh']);
  });

  it('leaves the next attempt a fresh core when a start fails with a trap, and only then', async () => {
    loadCore.mockResolvedValue({} as NookCore);
    const deps = pageDeps(document);
    const content = await deps.loadContent(platform);

    contentStart.mockRejectedValueOnce(new Error('no content on this device starts'));
    await expect(content.start(async () => {})).rejects.toThrow('no content');
    expect(loadCore).toHaveBeenCalledTimes(1);

    contentStart.mockRejectedValueOnce(new WebAssembly.RuntimeError('unreachable'));
    await expect(content.start(async () => {})).rejects.toThrow('unreachable');
    expect(loadCore).toHaveBeenCalledTimes(2);
  });
});
