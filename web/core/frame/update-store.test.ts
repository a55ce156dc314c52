import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHECK_EVERY_MS, FIRST_CHECK_MS, createUpdateStore } from './update-store';

type Command = 'update_check' | 'update_install';

function shell(desktop: boolean, answers: Partial<Record<Command, () => Promise<unknown>>> = {}) {
  const calls: Command[] = [];
  const invoke = vi.fn(async (command: Command) => {
    calls.push(command);
    const answer = answers[command];
    return answer ? answer() : null;
  });
  return { calls, shell: { isDesktop: () => desktop, invoke } };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('update checks', () => {
  it('makes no check in a browser tab', async () => {
    const { calls, shell: s } = shell(false);
    const store = createUpdateStore(s);
    store.scheduleChecks();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2);
    expect(calls).toEqual([]);
  });

  it('checks 15 s after the first show, then every six hours, scheduled once', async () => {
    const { calls, shell: s } = shell(true, {
      update_check: async () => ({ version: '0.3.0', notes: 'Faster' }),
    });
    const store = createUpdateStore(s);
    store.scheduleChecks();
    store.scheduleChecks(); // a second show of the frame schedules nothing more
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(['update_check']);
    expect(store.get().offer).toEqual({ version: '0.3.0', notes: 'Faster' });
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS - FIRST_CHECK_MS);
    expect(calls).toEqual(['update_check', 'update_check']);
  });

  it('a failed install marks the offer failed and checks again at once', async () => {
    let found = 0;
    const { calls, shell: s } = shell(true, {
      update_check: async () => ({ version: `0.3.${found++}`, notes: null }),
      update_install: async () => {
        throw 'signature mismatch';
      },
    });
    const store = createUpdateStore(s);
    await store.check();
    const seen: boolean[] = [];
    store.subscribe(() => seen.push(store.get().installing));
    await store.install();
    await vi.runAllTimersAsync();
    expect(seen[0]).toBe(true);
    expect(store.get()).toEqual({
      offer: { version: '0.3.1', notes: null },
      installing: false,
      failed: true,
    });
    expect(calls).toEqual(['update_check', 'update_install', 'update_check']);
  });

  it('a check while installing does nothing; later drops the offer and the failure', async () => {
    let release: () => void = () => {};
    const { calls, shell: s } = shell(true, {
      update_check: async () => ({ version: '0.3.0', notes: null }),
      update_install: () =>
        new Promise((_resolve, reject) => {
          release = () => reject(new Error('network'));
        }),
    });
    const store = createUpdateStore(s);
    await store.check();
    const installing = store.install();
    await store.check();
    expect(calls).toEqual(['update_check', 'update_install']);
    release();
    await installing;
    store.later();
    expect(store.get()).toMatchObject({ offer: null, failed: false });
  });

  it('ignores a failed check', async () => {
    const { shell: s } = shell(true, {
      update_check: async () => {
        throw 'offline';
      },
    });
    const store = createUpdateStore(s);
    await expect(store.check()).resolves.toBeUndefined();
    expect(store.get().offer).toBeNull();
  });
});
