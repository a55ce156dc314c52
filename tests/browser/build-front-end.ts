// Builds the front end once before the browser suites into a folder of their own, so the
// cloud serves current files and no other build of web/dist can change them mid-run. It is
// the browser build: it talks to the origin that serves it, so a cloud on any port works.
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { webDist } from './harness';

export default function setup(): void {
  if (process.env.SKIP_WEB_BUILD === '1') return;
  const root = resolve(new URL('../..', import.meta.url).pathname);
  const args = ['vite', 'build', '--config', 'web/vite.config.ts', '--logLevel', 'error'];
  execFileSync('npx', [...args, '--outDir', webDist, '--emptyOutDir'], {
    cwd: root,
    stdio: 'inherit',
    env: { ...process.env, SERVICE_BASE_URL: 'same-origin' },
  });
}
