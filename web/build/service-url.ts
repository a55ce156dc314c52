import { readFileSync } from 'node:fs';

// The service base URL comes from the same setting the shell's build reads, so the
// two halves can never disagree. The environment wins, as `make SERVICE_BASE_URL=…` sets it.
export function readServiceBaseUrl(): string {
  const fromEnv = process.env.SERVICE_BASE_URL;
  if (fromEnv) return fromEnv.replace(/\/+$/, '');
  const file = new URL('../../config/service.env', import.meta.url);
  const line = readFileSync(file, 'utf8')
    .split('\n')
    .find((l) => l.startsWith('SERVICE_BASE_URL='));
  if (!line) throw new Error('config/service.env has no SERVICE_BASE_URL');
  return line.slice('SERVICE_BASE_URL='.length).trim().replace(/\/+$/, '');
}
