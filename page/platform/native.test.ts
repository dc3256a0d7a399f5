import { afterEach, describe, expect, it, vi } from 'vitest';
import { createNativePlatform, STORE_CHANGED_EVENT } from './native';
import type { Invoke } from './shell';

type Handler = (args: Record<string, unknown>) => unknown;

/**
 * A shell whose commands are `handlers`; an unknown command is refused, as the shell refuses a
 * command the page may not call. Every call is written down.
 */
function fakeShell(handlers: Record<string, Handler> = {}) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke: Invoke = async (command, args = {}) => {
    calls.push([command, args]);
    const handler = handlers[command];
    if (!handler) throw `command ${command} not allowed`;
    return handler(args);
  };
  return { invoke, calls, commands: () => calls.map(([command]) => command) };
}

/**
 * A shell with a working store: the values as set, and `file` as last saved. Commands on a
 * store that was not loaded fail, as the shell's do.
 */
function storeShell(extra: Record<string, Handler> = {}) {
  const values = new Map<string, unknown>();
  let file: Record<string, unknown> = {};
  let loaded = false;
  const open = (path: unknown) => {
    if (!loaded || path !== 'game.json') throw `store ${String(path)} is not loaded`;
  };
  const shell = fakeShell({
    'plugin:store|load': ({ path }) => void (loaded = path === 'game.json'),
    'plugin:store|get': ({ path, key }) => (open(path), values.get(key as string) ?? null),
    'plugin:store|set': ({ path, key, value }) =>
      void (open(path), values.set(key as string, value)),
    'plugin:store|delete': ({ path, key }) => (open(path), values.delete(key as string)),
    'plugin:store|save': ({ path }) => void (open(path), (file = Object.fromEntries(values))),
    ...extra,
  });
  return { ...shell, values, file: () => file };
}

describe('native storage', () => {
  it('opens game.json once, and saves the file after every write and remove', async () => {
    const shell = storeShell();
    const { storage } = createNativePlatform(shell.invoke, { touch: false });
    expect(await storage.read('nook.save')).toBeNull();
    expect(await storage.write('nook.save', '{"version":1}')).toBe(true);
    expect(shell.file()).toEqual({ 'nook.save': '{"version":1}' });
    expect(await storage.read('nook.save')).toBe('{"version":1}');
    await storage.remove('nook.save');
    expect(shell.file()).toEqual({});
    expect(shell.commands()).toEqual([
      'plugin:store|load',
      'plugin:store|get',
      'plugin:store|set',
      'plugin:store|save',
      'plugin:store|get',
      'plugin:store|delete',
      'plugin:store|save',
    ]);
  });

  it('reads a value that is not text as absent', async () => {
    const shell = storeShell();
    shell.values.set('nook.settings', { music: 1 });
    const { storage } = createNativePlatform(shell.invoke, { touch: false });
    expect(await storage.read('nook.settings')).toBeNull();
  });

  it('after a failed open, fails every storage call the same way without opening again', async () => {
    const shell = storeShell({
      'plugin:store|load': () => {
        throw 'failed to read game.json: permission denied';
      },
    });
    const { storage } = createNativePlatform(shell.invoke, { touch: false });
    expect(await storage.read('nook.settings')).toBeNull();
    expect(await storage.write('nook.settings', '{}')).toBe(false);
    await expect(storage.remove('nook.settings')).resolves.toBeUndefined();
    expect(await storage.read('nook.save')).toBeNull();
    expect(shell.commands()).toEqual(['plugin:store|load']);
  });

  it('counts a write as failed when the file could not be saved', async () => {
    const shell = storeShell({
      'plugin:store|save': () => {
        throw 'disk full';
      },
    });
    const { storage } = createNativePlatform(shell.invoke, { touch: false });
    expect(await storage.write('nook.save', 'x')).toBe(false);
    await expect(storage.remove('nook.save')).resolves.toBeUndefined();
  });
});

describe('native storage changes', () => {
  it("tells of the shell's event for another instance's save, every key at once, until stopped", () => {
    const heard: (string | null)[] = [];
    const stop = createNativePlatform(fakeShell().invoke, { touch: false }).onStorageChange((key) =>
      heard.push(key),
    );
    window.dispatchEvent(new Event(STORE_CHANGED_EVENT));
    stop();
    window.dispatchEvent(new Event(STORE_CHANGED_EVENT));
    expect(heard).toEqual([null]);
  });
});

describe('native commands', () => {
  afterEach(() => {
    document.head.innerHTML = '';
    document.documentElement.style.removeProperty('--orrin-bg');
  });

  it.each([
    ['mac-app-store', 'mac-app-store'],
    ['direct', 'direct'],
    ['something else', 'direct'],
    [null, 'direct'],
  ])('channel %j answers %s', async (answer, channel) => {
    const shell = fakeShell({ 'plugin:orrin-shell|channel': () => answer });
    expect(await createNativePlatform(shell.invoke).channel()).toBe(channel);
  });

  it('turns every refused command into its neutral result', async () => {
    const shell = fakeShell();
    const native = createNativePlatform(shell.invoke, { touch: false });
    expect(await native.channel()).toBe('direct');
    await expect(
      Promise.all([
        native.openUrl('https://mossmellow.example/'),
        native.requestReview(),
        native.appearance('dark'),
        native.toggleFullscreen(),
        native.quit(),
        native.exit(),
        native.onBack(() => {}),
      ]),
    ).resolves.toHaveLength(7);
  });

  it('sets the colour scheme and sends the window the trimmed page background', async () => {
    document.head.innerHTML =
      '<meta name="color-scheme" content="light"><meta name="theme-color" content="#ffffff">';
    document.documentElement.style.setProperty('--orrin-bg', ' #121214 ');
    const shell = fakeShell({ 'plugin:orrin-shell|appearance': () => null });
    await createNativePlatform(shell.invoke).appearance('dark');
    expect(document.querySelector('meta[name="color-scheme"]')?.getAttribute('content')).toBe(
      'dark',
    );
    expect(document.querySelector('meta[name="theme-color"]')?.getAttribute('content')).toBe(
      '#ffffff',
    );
    expect(shell.calls).toEqual([
      ['plugin:orrin-shell|appearance', { payload: { appearance: 'dark', background: '#121214' } }],
    ]);
  });

  it('on a desktop shares through the page, on a touch device through the shell first', async () => {
    const writeText = vi.fn(async () => {});
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    try {
      const shell = fakeShell();
      expect(await createNativePlatform(shell.invoke, { touch: false }).share('hi')).toBe('copied');
      expect(shell.calls).toEqual([]);

      expect(await createNativePlatform(shell.invoke, { touch: true }).share('hi')).toBe('copied');
      expect(shell.calls).toEqual([['plugin:orrin-shell|share', { payload: { text: 'hi' } }]]);

      const sharing = fakeShell({ 'plugin:orrin-shell|share': () => null });
      writeText.mockClear();
      expect(await createNativePlatform(sharing.invoke, { touch: true }).share('hi')).toBe(
        'shared',
      );
      expect(writeText).not.toHaveBeenCalled();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('sets the opposite full-screen state of the window', async () => {
    const shell = fakeShell({
      'plugin:window|is_fullscreen': () => true,
      'plugin:window|set_fullscreen': () => null,
    });
    await createNativePlatform(shell.invoke).toggleFullscreen();
    expect(shell.calls.at(-1)).toEqual(['plugin:window|set_fullscreen', { fullscreen: false }]);
  });

  it('offers full screen and quitting on a desktop only', () => {
    const desktop = createNativePlatform(fakeShell().invoke, { touch: false });
    const touch = createNativePlatform(fakeShell().invoke, { touch: true });
    expect([desktop.canFullscreen, desktop.canQuit]).toEqual([true, true]);
    expect([touch.canFullscreen, touch.canQuit]).toEqual([false, false]);
  });
});
