// Code that stays out of the first script: it loads when it first shows.
import type { ComponentType } from 'preact';
import { lazy } from 'preact/compat';
import type { Screen } from './types';

/** A component whose module loads on first render; render it inside a `Suspense`. */
export function lazyComponent<P>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  return lazy(() => load().then((component) => ({ default: component })));
}

/** A screen whose code loads when its route first shows. */
export function lazyScreen(load: () => Promise<Screen>): Screen {
  return lazyComponent(load);
}
