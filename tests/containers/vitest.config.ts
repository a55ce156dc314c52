import { defineConfig } from 'vitest/config';

// The runner in a real podman container, set up by the desktop app's runner commands and
// connected to the local cloud on the compiled-in port. Run through scripts/test-containers
// (root, podman, the offline base image); not part of `make test`.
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
