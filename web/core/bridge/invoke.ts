import { scriptBridge } from './script-bridge';

/**
 * Calls a shell command with its camelCase arguments. Resolves with the answer; rejects
 * with the command's error value: a `{ code, detail }` object or a string.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return scriptBridge().invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}
