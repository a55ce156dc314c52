// The page's way into the desktop shell. `isDesktop` is tiny and always present; the three
// bridge functions are separate modules that load on first use, so a page in an ordinary
// browser never fetches them.
import type { BridgeEvent } from './script-bridge';

export { isDesktop } from './detect';
export type { BridgeEvent };

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return import('./invoke').then((module) => module.invoke<T>(cmd, args));
}

export function listen<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<() => void> {
  return import('./listen').then((module) => module.listen<T>(event, handler));
}

export function openUrl(url: string): Promise<void> {
  return import('./open-url').then((module) => module.openUrl(url));
}
