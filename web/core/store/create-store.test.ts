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

it('tells a change to the listeners there were when it happened, whoever comes or leaves meanwhile', () => {
  const store = createStore({ n: 0 });
  const heard: string[] = [];
  let stopLate = () => {};
  const stopSecond = { run: () => {} };
  store.subscribe((s) => {
    heard.push(`first ${s.n}`);
    if (s.n === 1) {
      stopSecond.run(); // leaves before its turn in this round
      stopLate = store.subscribe((t) => heard.push(`late ${t.n}`));
    }
  });
  stopSecond.run = store.subscribe((s) => heard.push(`second ${s.n}`));
  store.subscribe((s) => heard.push(`third ${s.n}`));

  store.update(() => ({ n: 1 }));
  expect(heard).toEqual(['first 1', 'second 1', 'third 1']);
  heard.length = 0;
  store.update(() => ({ n: 2 }));
  expect(heard).toEqual(['first 2', 'third 2', 'late 2']);
  heard.length = 0;
  stopLate();
  stopLate();
  stopSecond.run();
  store.update(() => ({ n: 3 }));
  expect(heard).toEqual(['first 3', 'third 3']);
});
