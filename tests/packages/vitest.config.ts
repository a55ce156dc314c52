import { defineConfig } from 'vitest/config';

// The Debian packages in dist/ (from `make package`): unpacked, checked and started.
export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.test.ts'],
    setupFiles: ['../desktop/setup.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 300000,
    hookTimeout: 300000,
  },
});
