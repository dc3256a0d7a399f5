import type { Platform, PlatformOptions } from './bridge';
import { inNativeShell, shellInvoke } from './shell';
import { createWebPlatform } from './web';

/**
 * The bridge for this page: the native variant inside the desktop shell, else the web variant.
 * The game calls this once per page life and keeps the result. A native module that fails to
 * load is not caught: without its bridge the shell's page cannot start.
 */
export async function loadPlatform(options: PlatformOptions = {}): Promise<Platform> {
  if (inNativeShell()) {
    const { createNativePlatform } = await import('./native');
    return createNativePlatform(shellInvoke());
  }
  return createWebPlatform(options);
}
