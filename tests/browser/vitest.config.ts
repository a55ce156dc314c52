import { defineConfig } from 'vitest/config';

// The front end in real Chromium against the real local cloud on this process's own port.
export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90000,
    hookTimeout: 120000,
    // A poll waits for what crosses the cloud and a page: on a loaded machine that takes
    // longer than the one-second default.
    expect: { poll: { timeout: 15000 } },
    globalSetup: ['./build-front-end.ts'],
  },
});
