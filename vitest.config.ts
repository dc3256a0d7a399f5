import { execFileSync } from 'node:child_process';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { playwright } from '@vitest/browser-playwright';
import { defineConfig } from 'vitest/config';

// The system's Chromium (Debian's), the one the end-to-end tests drive as well.
function chromiumPath(): string {
  if (process.env.NOOK_CHROMIUM) return process.env.NOOK_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return 'chromium';
  }
}

// Unit tests of the page, beside their modules. Kept apart from vite.config.ts, whose root is the
// site's pages. The interface's components are tested in a real Chromium, since focus, pointer
// capture, keyboard and layout are what they are about; everything else in happy-dom.
export default defineConfig({
  plugins: [svelte({ configFile: false })],
  resolve: {
    // Svelte 5 resolves to its server build without this, and runes then fail in tests.
    conditions: ['browser'],
  },
  test: {
    // The default 5 s is too short for a machine busy with other builds: a test that waits on an
    // event still ends as soon as it comes.
    testTimeout: 30_000,
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['page/**/*.test.ts'],
          exclude: ['page/ui/**'],
          environment: 'happy-dom',
        },
      },
      {
        extends: true,
        test: {
          name: 'chromium',
          include: ['page/ui/**/*.test.ts'],
          browser: {
            enabled: true,
            headless: true,
            screenshotFailures: false,
            provider: playwright({
              launchOptions: {
                executablePath: chromiumPath(),
                args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-sync'],
              },
            }),
            instances: [{ browser: 'chromium' }],
          },
        },
      },
    ],
  },
});
