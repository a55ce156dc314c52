import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { get } from '../store/store';
import { clearToast, showToast } from './toast';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 16, 9, 0, 0));
});
afterEach(() => {
  clearToast();
  vi.useRealTimers();
});

const first = { de: 'Gespeichert.', en: 'Saved.' };
const second = { de: 'Gelöscht.', en: 'Deleted.' };

it('replaces a toast and keeps the new one 5200 ms from its own showing', () => {
  showToast(first);
  const shownAt = get().toast?.id;
  vi.advanceTimersByTime(3000);
  const undo = vi.fn();
  showToast(second, undo);
  expect(get().toast?.text).toEqual(second);
  expect(get().toast?.undo).toBe(undo);
  expect(get().toast?.id).toBe((shownAt ?? 0) + 3000);

  vi.advanceTimersByTime(2200 + 1000); // past the first toast's end
  expect(get().toast?.text).toEqual(second);
  vi.advanceTimersByTime(5200 - 3200 - 1);
  expect(get().toast).not.toBeNull();
  vi.advanceTimersByTime(1);
  expect(get().toast).toBeNull();
  expect(undo).not.toHaveBeenCalled();
});

it('has no undo member without an undo action, and clears at once', () => {
  showToast(first);
  expect(get().toast).not.toHaveProperty('undo');
  clearToast();
  expect(get().toast).toBeNull();
  showToast(second);
  vi.advanceTimersByTime(5199);
  expect(get().toast?.text).toEqual(second); // the cleared toast's timer is gone
});
