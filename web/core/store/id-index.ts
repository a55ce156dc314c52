// Finding a record by id in the store's plain record lists without scanning them. An index
// is built once per list and handed on to the list derived from it when a merge rule keeps
// every other record where it was; any other list builds its own on first use.

interface Keyed {
  readonly id: string;
}

interface IdIndex {
  readonly positions: Map<string, number>;
  owner: readonly Keyed[];
}

const indexes = new WeakMap<readonly Keyed[], IdIndex>();

function indexOf(list: readonly Keyed[]): IdIndex {
  const known = indexes.get(list);
  if (known && known.owner === list) return known;
  const positions = new Map<string, number>();
  list.forEach((record, position) => {
    if (!positions.has(record.id)) positions.set(record.id, position);
  });
  const index = { positions, owner: list };
  indexes.set(list, index);
  return index;
}

/** Position of the first record with `id`, or -1. */
export function positionOf(list: readonly Keyed[], id: string): number {
  return indexOf(list).positions.get(id) ?? -1;
}

/** The first record with `id`, or undefined. */
export function findById<T extends Keyed>(list: readonly T[], id: string): T | undefined {
  const position = positionOf(list, id);
  return position < 0 ? undefined : list[position];
}

/** A new list with the record at `position` replaced by `record` (same id). */
export function replaceAt<T extends Keyed>(list: readonly T[], position: number, record: T): T[] {
  const next = list.slice();
  next[position] = record;
  const index = indexes.get(list);
  if (index && index.owner === list && list[position].id === record.id) {
    index.owner = next;
    indexes.set(next, index);
  }
  return next;
}

/** A new list with `record` appended. */
export function appendRecord<T extends Keyed>(list: readonly T[], record: T): T[] {
  const next = [...list, record];
  const index = indexes.get(list);
  if (index && index.owner === list && !index.positions.has(record.id)) {
    index.positions.set(record.id, list.length);
    index.owner = next;
    indexes.set(next, index);
  }
  return next;
}
