// The object the desktop shell places on the page before any page script runs.

/** What a shell event handler receives; `payload` holds the event's JSON payload. */
export interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export interface ScriptBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen<T>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<() => void>;
  openUrl(url: string, withApp?: string): Promise<unknown>;
  /** Present only when a test build of the shell moved the service address (automation). */
  readonly serviceUrl?: string;
}

declare global {
  interface Window {
    /** Placed on the page by the desktop shell; absent in a browser. */
    __MURRA__?: ScriptBridge;
  }
}

/** The shell's bridge, or an error outside the desktop app. */
export function scriptBridge(): ScriptBridge {
  const bridge = window.__MURRA__;
  if (!bridge) throw new Error('not running inside the desktop app');
  return bridge;
}
