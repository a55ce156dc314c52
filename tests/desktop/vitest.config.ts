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
    // A poll waits for what crosses the cloud and a page: on a loaded machine that takes
    // longer than the one-second default.
    expect: { poll: { timeout: 15000 } },
  },
});
