import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig, type Plugin } from 'vite';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The site's pages live in assets/, so that is the root: assets/game/index.html becomes
// /game/index.html. The game script lands in /assets/game/, other scripts, styles and the wasm
// in /assets/, all under content-hashed names. assets/public/ is copied as it is, for files
// that keep their names (/boot-watch.js).
// The application icon drawn by the native build (tools/icons), also as the site's /favicon.ico,
// which browsers ask for on their own.
const favicon: Plugin = {
  name: 'nook-favicon',
  generateBundle() {
    const source = readFileSync(here('./build/native/shell/icons/icon.ico'));
    this.emitFile({ type: 'asset', fileName: 'favicon.ico', source });
  },
};

export default defineConfig({
  root: here('./assets'),
  base: '/',
  publicDir: here('./assets/public'),
  plugins: [svelte({ configFile: false }), favicon],
  resolve: {
    alias: {
      // The Emscripten build output; see page/core/nook-core-module.d.ts.
      '@nook-core': here('./build/wasm/core/web'),
      // The music loop, rendered and encoded by the native build (tools/music).
      '@nook-music': here('./build/music'),
    },
  },
  build: {
    outDir: here('./build/web'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    // Keep the wasm a separate file: the desktop shell's CSP admits no data: scripts, and a
    // separate file is cached and compiled by streaming.
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        game: here('./assets/game/index.html'),
      },
      output: {
        entryFileNames: 'assets/game/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  server: {
    fs: { allow: [here('.')] },
  },
});
