import { afterEach, describe, expect, it, vi } from 'vitest';
import { createMusicPlayer, MUSIC_REOPEN_TRIES } from './music';

afterEach(() => vi.restoreAllMocks());

describe('music player', () => {
  it('disposed during the download: the download stops and no object address is left', async () => {
    const made = vi.spyOn(URL, 'createObjectURL');
    let aborted = false;
    let answer!: (response: Response) => void;
    const fetchTrack = vi.fn((_: RequestInfo | URL, init?: RequestInit) => {
      init?.signal?.addEventListener('abort', () => (aborted = true));
      return new Promise<Response>((resolve) => (answer = resolve));
    });
    const player = createMusicPlayer('/track.ogg', { window, document, fetch: fetchTrack });
    player.setVolume(0.5);
    player.dispose();
    expect(aborted).toBe(true);
    // An answer that still arrives is dropped.
    answer(new Response(new Blob([new Uint8Array(64)])));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(made).not.toHaveBeenCalled();
  });

  it('streams from the address when the download fails, and releases what it made', async () => {
    const made: string[] = [];
    const real = URL.createObjectURL.bind(URL);
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      const url = real(blob as Blob);
      made.push(url);
      return url;
    });
    const revoked = vi.spyOn(URL, 'revokeObjectURL');
    const audio = vi.spyOn(document, 'createElement');

    const failing = createMusicPlayer('/missing.ogg', {
      window,
      document,
      fetch: async () => new Response('', { status: 404 }),
    });
    const streamed = audio.mock.results[0]!.value as HTMLAudioElement;
    // The element gets its source once the answer is in: waited for, not given a set time.
    await vi.waitFor(() => expect(streamed.src).toMatch(/\/missing\.ogg$/), { timeout: 10_000 });
    expect(streamed.loop).toBe(true);
    failing.dispose();

    const loaded = createMusicPlayer('/track.ogg', {
      window,
      document,
      fetch: async () => new Response(new Blob([new Uint8Array(64)])),
    });
    const downloaded = audio.mock.results[1]!.value as HTMLAudioElement;
    await vi.waitFor(() => expect(downloaded.src).toMatch(/^blob:/), { timeout: 10_000 });
    expect(downloaded.src).toBe(made[0]);
    loaded.dispose();
    expect(revoked).toHaveBeenCalledWith(made[0]);
  });

  it('opens a track the media stack refuses again, then streams it from its address', async () => {
    const revoked = vi.spyOn(URL, 'revokeObjectURL');
    const audio = vi.spyOn(document, 'createElement');
    // Bytes no decoder takes: every opening of the in-memory copy fails.
    const player = createMusicPlayer('/refused.ogg', {
      window,
      document,
      fetch: async () => new Response(new Blob([new Uint8Array(256)])),
      reopenWaitMs: 5,
    });
    const element = audio.mock.results[0]!.value as HTMLAudioElement;
    const opened: string[] = [];
    element.addEventListener('loadstart', () => opened.push(element.src));
    await expect.poll(() => element.src, { timeout: 10000 }).toMatch(/\/refused\.ogg$/);
    const blobs = opened.filter((src) => src.startsWith('blob:'));
    expect(blobs).toHaveLength(1 + MUSIC_REOPEN_TRIES);
    expect(new Set(blobs).size).toBe(1);
    expect(revoked).toHaveBeenCalledWith(blobs[0]);
    player.dispose();
  });
});
