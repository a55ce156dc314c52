import { expect, it } from 'vitest';
import { createStore } from './create-store';

it('replaces the state as a whole and tells listeners in order, synchronously', () => {
  const store = createStore({ a: 1, list: [1] as readonly number[] });
  const before = store.get();
  const heard: string[] = [];
  const stopFirst = store.subscribe((s) => heard.push(`first ${s.a}`));
  store.subscribe(() => heard.push(`second ${store.get().a}`));

  store.update((s) => ({ a: s.a + 1 }));
  expect(heard).toEqual(['first 2', 'second 2']);
  expect(before).toEqual({ a: 1, list: [1] }); // the old state is untouched
  expect(store.get().list).toBe(before.list); // slices not returned are carried over

  stopFirst();
  store.update(() => ({ a: 5 }));
  expect(heard).toEqual(['first 2', 'second 2', 'second 5']);
  expect(store.select((s) => s.a * 2)).toBe(10);
});

it('keeps telling the other listeners when one throws', () => {
  const store = createStore({ n: 0 });
  const heard: number[] = [];
  store.subscribe(() => {
    throw new Error('broken screen');
  });
  store.subscribe((s) => heard.push(s.n));
  const swallowed: unknown[] = [];
  const original = globalThis.queueMicrotask;
  globalThis.queueMicrotask = (task) => swallowed.push(task);
  try {
    store.update(() => ({ n: 1 }));
  } finally {
    globalThis.queueMicrotask = original;
  }
  expect(heard).toEqual([1]);
  expect(swallowed).toHaveLength(1); // the error is reported, not lost
});
