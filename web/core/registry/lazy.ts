// A screen that stays out of the first script: its code loads when the route first shows.
import { lazy } from 'preact/compat';
import type { Screen } from './types';

export function lazyScreen(load: () => Promise<Screen>): Screen {
  return lazy(() => load().then((screen) => ({ default: screen })));
}
