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
  let listeners: { readonly listener: Listener<S> }[] = [];
  // While listeners are told of a change, the list they are told from stays as it was:
  // subscribing and leaving then make a new list. Otherwise the list changes in place, so a
  // screen mounting hundreds of subscribers does not copy the list once for each.
  let telling = 0;

  return {
    get: () => state,
    update(change) {
      const slices = change(state);
      state = { ...state, ...slices };
      const current = state;
      const told = listeners;
      telling++;
      try {
        for (const entry of told) {
          // One failing listener must not keep the others from hearing about the change.
          try {
            entry.listener(current);
          } catch (error) {
            queueMicrotask(() => {
              throw error;
            });
          }
        }
      } finally {
        telling--;
      }
    },
    subscribe(listener) {
      const entry = { listener };
      if (telling) listeners = [...listeners, entry];
      else listeners.push(entry);
      return () => {
        // Subscribers mostly leave in the reverse of their coming, so the search starts at the end.
        const at = listeners.lastIndexOf(entry);
        if (at < 0) return;
        if (telling) listeners = listeners.filter((e) => e !== entry);
        else listeners.splice(at, 1);
      };
    },
    select: (selector) => selector(state),
  };
}
