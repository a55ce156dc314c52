let counter = 1000;

/**
 * A client-only id: `prefix` followed by a counter that starts at 1000 and grows before each
 * use, so `tmpId('tmp-')` first gives "tmp-1001".
 */
export function tmpId(prefix: string): string {
  counter += 1;
  return `${prefix}${counter}`;
}
