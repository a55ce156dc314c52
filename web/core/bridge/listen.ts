import { scriptBridge, type BridgeEvent } from './script-bridge';

export type { BridgeEvent };

/**
 * Subscribes to a shell event (e.g. "murra://login"). Resolves with the function that ends
 * the subscription.
 */
export function listen<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<() => void> {
  try {
    return scriptBridge().listen<T>(event, handler);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}
