// The website pages' script: the recommended platform, the download menus, cookie consent and
// the analytics that consent allows.
import { config } from '../config';
import { clickEvent, createAnalytics } from './analytics';
import { type ConsentStorage, installConsent } from './consent';
import { installMenus } from './menus';
import { markRecommended, recommendedPlatform } from './recommended';

const productHost = new URL(config.websiteOrigin).host;
const storeHosts = {
  microsoft: new URL(config.storePages.microsoft).host,
  appStore: config.storeHosts.appStore,
  play: config.storeHosts.play,
};

markRecommended(document, recommendedPlatform(navigator.userAgent, navigator.maxTouchPoints));
installMenus(document);

const analytics = createAnalytics(window, config.analyticsId, location.host === productHost);
// With site data blocked, merely reading `window.localStorage` throws (SecurityError): it is looked
// up on every call, inside the consent's own guards, so the banner still works and stores nothing.
const storage: ConsentStorage = {
  getItem: (key) => window.localStorage.getItem(key),
  setItem: (key, value) => window.localStorage.setItem(key, value),
};
const consent = installConsent({
  doc: document,
  storage,
  analytics,
  privacy: '/privacy/',
  reload: () => location.reload(),
});
for (const button of document.querySelectorAll('.consent-open')) {
  button.addEventListener('click', () => consent.show());
}

// Clicks count only while analytics is loaded, which it is only with consent.
document.addEventListener(
  'click',
  (event) => {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    const name = link ? clickEvent(link.href, storeHosts) : null;
    if (name) analytics.track(name);
  },
  true,
);
