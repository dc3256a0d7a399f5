import { afterEach, describe, expect, it, vi } from 'vitest';
import { createMusicPlayer, MUSIC_REOPEN_TRIES, type MusicPlayer } from './music';

afterEach(() => vi.restoreAllMocks());

/** The `index`th audio element made through the spied `createElement`; throws until it exists. */
function audioMade(
  spy: { mock: { calls: unknown[][]; results: { value: unknown }[] } },
  index: number,
) {
  const made = spy.mock.results.filter((_, i) => spy.mock.calls[i]![0] === 'audio');
  if (!made[index]) throw new Error(`no audio element ${index} yet`);
  return made[index].value as HTMLAudioElement;
}

/** A volume and a gesture: the player wants to play, and decodes what it downloaded. */
function startPlaying(player: MusicPlayer): void {
  player.setVolume(0.5);
  window.dispatchEvent(new PointerEvent('pointerdown'));
}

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
    // The element is made once the answer is in: waited for, not given a set time.
    const streamed = await vi.waitFor(() => audioMade(audio, 0), { timeout: 10_000 });
    expect(streamed.src).toMatch(/\/missing\.ogg$/);
    expect(streamed.loop).toBe(true);
    failing.dispose();

    // Downloaded but not decodable: the element gets the track in memory.
    const loaded = createMusicPlayer('/track.ogg', {
      window,
      document,
      fetch: async () => new Response(new Blob([new Uint8Array(64)])),
    });
    startPlaying(loaded);
    const downloaded = await vi.waitFor(() => audioMade(audio, 1), { timeout: 10_000 });
    expect(downloaded.src).toMatch(/^blob:/);
    expect(downloaded.src).toBe(made[0]);
    loaded.dispose();
    expect(revoked).toHaveBeenCalledWith(made[0]);
  });

  it('opens a track the media stack refuses again, then streams it from its address', async () => {
    const revoked = vi.spyOn(URL, 'revokeObjectURL');
    // Every opening of the element's source, watched from the moment the element is made.
    const opened: string[] = [];
    let element: HTMLAudioElement | undefined;
    const make = document.createElement.bind(document);
    vi.spyOn(document, 'createElement').mockImplementation((name: string) => {
      const made = make(name);
      if (name === 'audio') {
        element = made as HTMLAudioElement;
        made.addEventListener('loadstart', () => opened.push(element!.src));
      }
      return made;
    });
    // Bytes no decoder takes: every opening of the in-memory copy fails.
    const player = createMusicPlayer('/refused.ogg', {
      window,
      document,
      fetch: async () => new Response(new Blob([new Uint8Array(256)])),
      reopenWaitMs: 5,
    });
    startPlaying(player);
    await expect.poll(() => element?.src, { timeout: 10000 }).toMatch(/\/refused\.ogg$/);
    const blobs = opened.filter((src) => src.startsWith('blob:'));
    expect(blobs).toHaveLength(1 + MUSIC_REOPEN_TRIES);
    expect(new Set(blobs).size).toBe(1);
    expect(revoked).toHaveBeenCalledWith(blobs[0]);
    player.dispose();
  });
});
