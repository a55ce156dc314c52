// Code that stays out of the first script: it loads when it first shows, or earlier when the
// start sequence already knows it will show (the screen in the address at start).
import type { ComponentType, VNode } from 'preact';
import { createElement } from 'preact';
import type { Screen } from './types';

const preloads = new WeakMap<object, () => void>();

/**
 * A component whose module loads on first render; render it inside a `Suspense`. Once its
 * module is in, it renders in the same pass, so a module loaded ahead costs no second render.
 */
export function lazyComponent<P>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  let pending: Promise<void> | null = null;
  let loaded: ComponentType<P> | null = null;
  let failure: { error: unknown } | null = null;
  const begin = (): Promise<void> =>
    (pending ??= load().then(
      (component) => {
        loaded = component;
      },
      (error: unknown) => {
        failure = { error };
      },
    ));
  function Lazy(props: P): VNode | null {
    if (loaded) return createElement(loaded as ComponentType<object>, props as object);
    if (failure) throw failure.error;
    // Suspense waits for the thrown promise and renders again once the module is in.
    throw begin();
  }
  preloads.set(Lazy, () => void begin());
  return Lazy;
}

/** A screen whose code loads when its route first shows. */
export function lazyScreen(load: () => Promise<Screen>): Screen {
  return lazyComponent(load);
}

/** Starts loading a lazy component's module now; nothing for a component that is not lazy. */
export function preloadComponent(component: object | undefined): void {
  if (component) preloads.get(component)?.();
}
