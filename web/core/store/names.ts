// Display names by id for records that are not in the store (hosted models, for example).
const names = new Map<string, string>();

/** Stores the name of every record under its id. */
export function rememberNames(records: Iterable<{ readonly id: string; readonly name: string }>) {
  for (const record of records) names.set(record.id, record.name);
}

/** The remembered name of `id`, or undefined. */
export function nameOf(id: string): string | undefined {
  return names.get(id);
}
