// Builds the front end once before the browser suites, so the cloud serves current files.
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';

export default function setup(): void {
  if (process.env.SKIP_WEB_BUILD === '1') return;
  const root = resolve(new URL('../..', import.meta.url).pathname);
  execFileSync('npx', ['vite', 'build', '--config', 'web/vite.config.ts', '--logLevel', 'error'], {
    cwd: root,
    stdio: 'inherit',
  });
}
