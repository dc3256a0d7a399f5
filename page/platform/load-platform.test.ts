import { afterEach, describe, expect, it } from 'vitest';
import { loadPlatform } from './load-platform';
import { SHELL_FLAG, SHELL_INVOKE } from './shell';

const global = globalThis as Record<string, unknown>;

afterEach(() => {
  delete global[SHELL_FLAG];
  delete global[SHELL_INVOKE];
});

describe('loadPlatform', () => {
  it('gives the web variant in a browser', async () => {
    const platform = await loadPlatform({ webExit: 'https://mossmellow.example/' });
    expect(platform.kind).toBe('web');
    expect(platform.canQuit).toBe(true);
  });

  it('gives the native variant, speaking to the shell, when the shell flag is set', async () => {
    global[SHELL_FLAG] = true;
    global[SHELL_INVOKE] = async (command: string) =>
      command === 'plugin:orrin-shell|channel' ? 'mac-app-store' : null;
    const platform = await loadPlatform();
    expect(platform.kind).toBe('native');
    expect(await platform.channel()).toBe('mac-app-store');
  });

  it('fails when the flag is set but the shell gave no command channel', async () => {
    global[SHELL_FLAG] = true;
    await expect(loadPlatform()).rejects.toThrow('the native shell has no command channel');
  });
});
