import { useLayoutEffect, useReducer, useRef } from 'preact/hooks';
import { get, subscribe } from './store';
import type { State } from './types';

export type Equality<T> = (a: T, b: T) => boolean;

/** Equal when both are the same, or arrays / plain objects with the same members. */
export function shallowEqual<T>(a: T, b: T): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a) as (keyof T)[];
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  return ka.every((k) => Object.hasOwn(b, k) && Object.is(a[k], b[k]));
}

/**
 * Reads the store through `selector` and re-renders the component whenever the selected
 * value changes (by `equal`, `Object.is` unless given).
 */
export function useSelect<T>(selector: (state: State) => T, equal: Equality<T> = Object.is): T {
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const selected = selector(get());
  const latest = useRef({ selector, selected, equal });
  latest.current = { selector, selected, equal };

  useLayoutEffect(() => {
    const check = () => {
      const { selector: read, selected: shown, equal: same } = latest.current;
      let changed: boolean;
      try {
        changed = !same(shown, read(get()));
      } catch {
        changed = true; // let the render surface the selector's error
      }
      if (changed) rerender(0);
    };
    const unsubscribe = subscribe(check);
    check(); // a change between render and subscription
    return unsubscribe;
  }, []);

  return selected;
}
