// Runner containers on this machine, as the shell lists them: one map for the whole page,
// with listeners, refreshed by whichever screen asks.
import { invoke, isDesktop } from '../../core/bridge';

/** Whether a runner can be started here: inside the desktop app and not on a phone or tablet. */
export function canRunHere(): boolean {
  if (!isDesktop()) return false;
  return !/android|iphone|ipad/i.test(navigator.userAgent);
}

let localRunners: ReadonlyMap<string, string> = new Map();
const listeners = new Set<() => void>();

/** Computer id → container state text of the runners on this machine. */
export function getLocalRunners(): ReadonlyMap<string, string> {
  return localRunners;
}

export function onLocalRunners(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function pairs(answer: unknown): [string, string][] {
  if (!Array.isArray(answer)) return [];
  return answer
    .filter((p): p is [unknown, unknown] => Array.isArray(p) && p.length >= 2)
    .map(([id, state]) => [String(id), String(state)]);
}

export async function refreshLocalRunners(): Promise<void> {
  if (!canRunHere()) return;
  let answer: unknown = [];
  try {
    answer = await invoke('runner_local');
  } catch {
    answer = [];
  }
  localRunners = new Map(pairs(answer));
  for (const listener of [...listeners]) listener();
}
