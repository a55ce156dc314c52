import { readFileSync } from 'node:fs';

/** The setting's value for a front end that talks to the origin its page was loaded from. */
export const SAME_ORIGIN = 'same-origin';

// The service base URL comes from the same setting the shell's build reads, so the
// two halves can never disagree. The environment wins, as `make SERVICE_BASE_URL=…` sets it.
export function readServiceBaseUrl(): string {
  const fromEnv = process.env.SERVICE_BASE_URL;
  if (fromEnv) return checked(fromEnv);
  const file = new URL('../../config/service.env', import.meta.url);
  const line = readFileSync(file, 'utf8')
    .split('\n')
    .find((l) => l.startsWith('SERVICE_BASE_URL='));
  if (!line) throw new Error('config/service.env has no SERVICE_BASE_URL');
  return checked(line.slice('SERVICE_BASE_URL='.length));
}

function checked(value: string): string {
  const url = value.trim().replace(/\/+$/, '');
  if (url === SAME_ORIGIN || /^https?:\/\/[^/]+$/.test(url)) return url;
  throw new Error(`SERVICE_BASE_URL must be an http(s) origin or "${SAME_ORIGIN}", not "${url}"`);
}
