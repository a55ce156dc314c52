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
    globalSetup: ['./build-front-end.ts'],
  },
});
