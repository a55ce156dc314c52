// Keeping what a new workspace snapshot did not change: a record equal to the one held stays
// the very same object, and a list whose records all stay is the very same list. Screens that
// select an unchanged slice then see the same value and need not render again; a first
// snapshot has nothing held and pays nothing for this.
import { MessageList } from '../store/message-list';
import type { Message } from '../store/types';

/** Whether two values parsed from JSON (or built from such) hold the same data. */
export function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameData(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  for (const key of keys) {
    if (!Object.hasOwn(right, key) || !sameData(left[key], right[key])) return false;
  }
  return true;
}

/** `next`, with each record equal to the held one of its id replaced by that held record. */
export function shareRecords<T extends { readonly id: string }>(
  held: readonly T[],
  next: readonly T[],
): readonly T[] {
  if (held.length === 0) return next;
  let same = held.length === next.length;
  let byId: Map<string, T> | null = null;
  const out = next.map((record, i) => {
    let old: T | undefined = held[i];
    if (!old || old.id !== record.id) {
      byId ??= new Map(held.map((h) => [h.id, h] as const));
      old = byId.get(record.id);
    }
    if (old && sameData(old, record)) {
      if (old !== held[i]) same = false;
      return old;
    }
    same = false;
    return record;
  });
  return same ? held : out;
}

/** A single held value stays when the new one holds the same data. */
export function shareValue<T>(held: T, next: T): T {
  return sameData(held, next) ? held : next;
}

/** The messages of `next` as a list, keeping the held list or its messages where unchanged. */
export function shareMessages(held: MessageList, next: readonly Message[]): MessageList {
  if (held.length === 0) return MessageList.from(next);
  const shared = shareRecords(held.toArray(), next);
  return shared === held.toArray() ? held : MessageList.from(shared);
}
