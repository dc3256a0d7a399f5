import product from '../config/product.json';

/** The ids of the product in each application store. */
export interface StoreIds {
  play: string;
  appStore: string;
  microsoft: string;
}

/** The hosts of the stores' own web links. */
export interface StoreHosts {
  play: string;
  appStore: string;
}

/**
 * The product's configuration values. They are fixed when the page is built (the file is bundled
 * into the script), so a deployment changes them by rebuilding, never at run time.
 */
export interface ProductConfig {
  productName: string;
  version: string;
  /** The product website's origin; it also serves the content server API. */
  websiteOrigin: string;
  alternateOrigin: string;
  applicationId: string;
  storeIds: StoreIds;
  storeHosts: StoreHosts;
  /** Base address of the content server API (`content/latest`, `content/files/<sha256>`). */
  contentApiBase: string;
  contactAddress: string;
  analyticsId: string;
  /** The product's page in each store, as the website links to it. */
  storePages: {
    microsoft: string;
    macAppStore: string;
    appStore: string;
    play: string;
  };
  /** The packages the website offers for download, named after the version. */
  downloads: {
    debian: string;
  };
}

// Typed through this assignment, so a value missing from or mistyped in product.json fails the
// type check rather than the page.
export const config: ProductConfig = product;
