// Code that stays out of the first script: it loads when it first shows, or earlier when the
// start sequence already knows it will show (the screen in the address at start).
import type { ComponentType, VNode } from 'preact';
import { createElement } from 'preact';
import { useEffect, useReducer } from 'preact/hooks';
import type { Screen } from './types';

const preloads = new WeakMap<object, () => void>();

/**
 * A component whose module loads on first render; it shows nothing until the module is in and
 * then renders again with it. Once its module is in, it renders in the same pass, so a module
 * loaded ahead costs no second render. A failed load throws to the nearest error boundary.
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
    const [, settled] = useReducer((count: number) => count + 1, 0);
    const waiting = !loaded && !failure;
    if (waiting) void begin();
    useEffect(() => {
      if (!waiting) return;
      let shown = true;
      void begin().then(() => shown && settled(undefined));
      return () => {
        shown = false;
      };
    }, [waiting]);
    if (failure) throw failure.error;
    return loaded ? createElement(loaded as ComponentType<object>, props as object) : null;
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
