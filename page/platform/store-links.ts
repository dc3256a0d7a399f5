import { config, type StoreIds } from '../config';

const { play, appStore } = config.storeHosts;

// Each store's review or product page; `{id}` is the configured id, URL-component encoded.
const STORE_LINKS: Record<string, { key: keyof StoreIds; link: string }> = {
  play: { key: 'play', link: `https://${play}/store/apps/details?id={id}` },
  'app-store': { key: 'appStore', link: `https://${appStore}/app/id{id}?action=write-review` },
  'mac-app-store': {
    key: 'appStore',
    link: `macappstore://${appStore}/app/id{id}?action=write-review`,
  },
  'microsoft-store': { key: 'microsoft', link: 'ms-windows-store://review/?ProductId={id}' },
};

/**
 * The store link for a distribution channel, or the empty text when the channel has no store or
 * its id is not configured; an empty link means the product offers no rate action.
 */
export function storeLink(channel: string, ids: Partial<StoreIds>): string {
  const row = Object.hasOwn(STORE_LINKS, channel) ? STORE_LINKS[channel] : undefined;
  const id = row ? ids[row.key] : undefined;
  if (!row || typeof id !== 'string' || id === '') return '';
  return row.link.replace('{id}', encodeURIComponent(id));
}
