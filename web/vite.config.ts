import { defineConfig } from 'vite';
import { readServiceBaseUrl } from './build/service-url';

const webRoot = new URL('.', import.meta.url).pathname;

export default defineConfig({
  root: webRoot,
  publicDir: 'public',
  define: {
    __SERVICE_BASE_URL__: JSON.stringify(readServiceBaseUrl()),
  },
  oxc: {
    jsx: { runtime: 'automatic', importSource: 'preact' },
  },
  server: { port: 5190, strictPort: true, host: '127.0.0.1' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
  },
});
