// What both variants read from the browser: the device kind, the preferred locales and the
// theme's background.

/** The parts of `navigator` these helpers read. */
export interface DeviceNavigator {
  userAgent: string;
  maxTouchPoints: number;
  languages: readonly string[];
  language: string;
}

/** Phones and tablets, by their user-agent names or by reporting more than one touch point. */
export function isTouchDevice(nav: DeviceNavigator = navigator): boolean {
  return /iPhone|iPad|iPod|Android/.test(nav.userAgent) || nav.maxTouchPoints > 1;
}

export function preferredLocales(nav: DeviceNavigator = navigator): string[] {
  return nav.languages.length > 0 ? [...nav.languages] : [nav.language];
}

/** The page theme's background colour (`--orrin-bg` on the root element), trimmed. */
export function themeBackground(doc: Document = document): string {
  const view = doc.defaultView;
  if (!view) return '';
  return view.getComputedStyle(doc.documentElement).getPropertyValue('--orrin-bg').trim();
}

/** Sets a `<meta name=…>` element's content; a page without that element is left as it is. */
export function setMeta(name: string, content: string, doc: Document = document): void {
  doc.querySelector(`meta[name="${name}"]`)?.setAttribute('content', content);
}
