import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vitest/config';

// Unit tests of the page, beside their modules. Kept apart from vite.config.ts, whose root is the
// site's pages.
export default defineConfig({
  plugins: [svelte({ configFile: false })],
  resolve: {
    // Svelte 5 resolves to its server build without this, and runes then fail in tests.
    conditions: ['browser'],
  },
  test: {
    include: ['page/**/*.test.ts'],
    environment: 'happy-dom',
  },
});
