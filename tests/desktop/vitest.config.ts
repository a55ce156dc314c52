import { defineConfig } from 'vitest/config';

// The real desktop binary under Xvfb through WebKitWebDriver: one app at a time.
export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.test.ts'],
    setupFiles: ['./setup.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 300000,
    hookTimeout: 300000,
  },
});
