// How long a unit test waits for what comes through a real round trip (the test service, a
// module loaded afresh). On a loaded machine one takes seconds, and a test that is only slow
// must not fail; one whose outcome never comes still fails, later.
import { vi } from 'vitest';

export const ASYNC_LIMIT_MS = 10_000;

/** Retries `check` until it passes or the limit is reached. */
export function eventually<T>(check: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(check, { timeout: ASYNC_LIMIT_MS, interval: 20 });
}
