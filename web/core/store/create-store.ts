/** A listener is told after every change, with the new state. */
export type Listener<S> = (state: S) => void;

export interface Store<S extends object> {
  /** The current state object. */
  get(): S;
  /**
   * Replaces the slices that `change` returns (a shallow merge into a new state object),
   * then calls every listener synchronously in the order they subscribed.
   */
  update(change: (state: S) => Partial<S>): void;
  /** Adds a listener; returns the function that removes it. */
  subscribe(listener: Listener<S>): () => void;
  /** Reads the current state through `selector`. */
  select<T>(selector: (state: S) => T): T;
}

export function createStore<S extends object>(initial: S): Store<S> {
  let state = initial;
  // Each subscription is its own entry so the same function may subscribe twice.
  let listeners: readonly { readonly listener: Listener<S> }[] = [];

  return {
    get: () => state,
    update(change) {
      const slices = change(state);
      state = { ...state, ...slices };
      const current = state;
      for (const entry of listeners) {
        // One failing listener must not keep the others from hearing about the change.
        try {
          entry.listener(current);
        } catch (error) {
          queueMicrotask(() => {
            throw error;
          });
        }
      }
    },
    subscribe(listener) {
      const entry = { listener };
      listeners = [...listeners, entry];
      return () => {
        listeners = listeners.filter((e) => e !== entry);
      };
    },
    select: (selector) => selector(state),
  };
}
