import { defineConfig } from 'vitest/config';
import { readServiceBaseUrl } from './build/service-url';

const webRoot = new URL('.', import.meta.url).pathname;

export default defineConfig({
  root: webRoot,
  define: {
    __SERVICE_BASE_URL__: JSON.stringify(readServiceBaseUrl()),
  },
  oxc: {
    jsx: { runtime: 'automatic', importSource: 'preact' },
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['dist/**', 'node_modules/**'],
    setupFiles: ['core/testing/setup.ts'],
    // Generous for a loaded machine: waits inside a test end at ASYNC_LIMIT_MS first.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
