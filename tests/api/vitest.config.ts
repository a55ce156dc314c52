import { defineConfig } from 'vitest/config';

// The local cloud over real HTTP: every suite starts its own murra-cloud on a free port, so
// files may run side by side; the machine is small, so at most two at once.
export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.test.ts'],
    environment: 'node',
    maxWorkers: 2,
    testTimeout: 60000,
    hookTimeout: 60000,
    // A poll waits for what crosses the cloud and a page: on a loaded machine that takes
    // longer than the one-second default.
    expect: { poll: { timeout: 15000 } },
  },
});
