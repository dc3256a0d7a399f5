import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import product from './config/product.json' with { type: 'json' };
import { sitePages } from './tools/site/site-plugin.mjs';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The website pages, built after the game into the same build/web (which it leaves as it is).
// Their script and style sheet are named page-<hash>; pictures, icons and the font keep their
// own names with a hash, all under /assets/.
export default defineConfig({
  root: here('./assets'),
  base: '/',
  publicDir: false,
  plugins: [
    sitePages({
      root: here('./assets'),
      parts: here('./assets/site-parts'),
      config: product,
      ogImage: here('./build/site/og-image.jpg'),
    }),
  ],
  build: {
    outDir: here('./build/web'),
    emptyOutDir: false,
    assetsDir: 'assets',
    target: 'es2022',
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        index: here('./assets/index.html'),
        support: here('./assets/support/index.html'),
        privacy: here('./assets/privacy/index.html'),
        legal: here('./assets/legal/index.html'),
      },
      output: {
        entryFileNames: 'assets/page-[hash].js',
        chunkFileNames: 'assets/page-[hash].js',
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css'))
            ? 'assets/page-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  server: {
    fs: { allow: [here('.')] },
  },
});
