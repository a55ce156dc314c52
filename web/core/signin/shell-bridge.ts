// The desktop shell's script bridge, as the sign-in flow needs it. Loaded on first
// use only, so a browser never fetches it.

export interface LoginReturn {
  code?: string | null;
  state?: string | null;
  error?: string | null;
}

interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

interface ScriptBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen<T>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<() => void>;
  openUrl(url: string): Promise<unknown>;
}

function bridge(): ScriptBridge {
  const value = (window as unknown as { __MURRA__?: ScriptBridge }).__MURRA__;
  if (!value) throw new Error('not inside the desktop shell');
  return value;
}

export function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  return bridge().invoke(cmd, args);
}

export function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  return bridge().listen<T>(event, (e) => handler(e.payload));
}

export function openUrl(url: string): Promise<unknown> {
  return bridge().openUrl(url);
}
