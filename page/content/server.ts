import { config } from '../config';
import type { Platform } from '../platform/bridge';

/**
 * The content server's base address: inside the desktop shell the configured one; in a browser
 * the page's own origin, which serves the same API under /api.
 */
export function contentServerBase(
  kind: Platform['kind'],
  configured: string = config.contentApiBase,
  pageOrigin: string = location.origin,
): string {
  return (kind === 'native' ? configured : `${pageOrigin}/api`).replace(/\/+$/, '');
}

export function latestAddress(base: string): string {
  return `${base}/content/latest`;
}

/** `sha256` comes from a manifest the core checked: 64 hexadecimal digits, safe in a path. */
export function fileAddress(base: string, sha256: string): string {
  return `${base}/content/files/${sha256}`;
}
