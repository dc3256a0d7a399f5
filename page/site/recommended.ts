// Which platform button the website recommends, from what the browser says it is.

export type SitePlatform = 'ios' | 'android' | 'mac' | 'windows';

export function recommendedPlatform(userAgent: string, touchPoints: number): SitePlatform | null {
  // A tablet that presents itself as a desktop Mac still reports its touch points.
  if (userAgent.includes('Macintosh') && touchPoints > 1) return 'ios';
  if (/iPhone|iPad|iPod/.test(userAgent)) return 'ios';
  if (userAgent.includes('Android')) return 'android';
  if (/Macintosh|Mac OS X/.test(userAgent)) return 'mac';
  if (userAgent.includes('Windows')) return 'windows';
  return null;
}

/** Marks every element of the recommended platform. */
export function markRecommended(doc: Document, platform: SitePlatform | null): void {
  if (!platform) return;
  for (const element of doc.querySelectorAll(`[data-platform="${platform}"]`)) {
    element.classList.add('recommended');
  }
}
