// Setting up a runner on this PC: build the image, start the container with the key. A set-up
// outlives the dialog that began it; its state is module-level so any screen can watch it.
import { invoke, listen } from '../../core/bridge';
import { showToast } from '../../core/toast/toast';
import { failureText, normalizeFailure, type Failure } from './failures';
import { refreshLocalRunners } from './local-runners';
import { parseBuildStep } from './rules';
import { say } from './texts';

export type SetupPhase = 'build' | 'start' | 'done' | 'failed';

export interface SetupState {
  readonly phase: SetupPhase;
  readonly step?: readonly [number, number];
  readonly line?: string;
  readonly built?: boolean;
  readonly failure?: Failure;
}

/** How often the shown build line may change at most: once per this many milliseconds. */
export const LINE_FLUSH_MS = 200;

const states = new Map<string, SetupState>();
const listeners = new Set<() => void>();
/** Computers whose dialog is open: their outcome is shown there, not as a toast. */
export const watched = new Set<string>();

export function setupState(id: string): SetupState | undefined {
  return states.get(id);
}

export function onSetup(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function put(id: string, state: SetupState): void {
  states.set(id, state);
  for (const listener of [...listeners]) listener();
}

const running = (id: string) => {
  const phase = states.get(id)?.phase;
  return phase === 'build' || phase === 'start';
};

/** Drops a finished or failed set-up; one still running stays. */
export function forgetSetup(id: string): void {
  if (running(id)) return;
  states.delete(id);
  for (const listener of [...listeners]) listener();
}

interface LogLine {
  computerId: string;
  line: string;
}

export async function setUpRunner(
  id: string,
  name: string,
  token: string,
  url: string,
): Promise<void> {
  if (running(id)) return;
  put(id, { phase: 'build' });

  let pending: string | null = null;
  let flush: ReturnType<typeof setTimeout> | null = null;
  const inBuild = () => states.get(id)?.phase === 'build';
  const onLine = (payload: LogLine) => {
    if (payload.computerId !== id) return;
    const step = parseBuildStep(payload.line);
    const current = states.get(id);
    if (step && inBuild() && current && current.step?.[0] !== step[0])
      put(id, { ...current, step });
    pending = payload.line;
    if (flush !== null) return;
    flush = setTimeout(() => {
      flush = null;
      const now = states.get(id);
      if (!now || now.phase !== 'build' || pending === null) return;
      put(id, { ...now, line: pending, step: parseBuildStep(pending) ?? now.step });
      pending = null;
    }, LINE_FLUSH_MS);
  };
  let stop: () => void = () => {};
  try {
    stop = await listen<LogLine>('murra://runner-log', (event) => onLine(event.payload));
  } catch {
    // Without the log the set-up still runs; only its progress goes unseen.
  }

  try {
    const built = (await invoke<boolean>('runner_build', { computerId: id })) === true;
    put(id, { phase: 'start', built });
    await invoke('runner_start', { computerId: id, token, url });
    put(id, { phase: 'done', built });
    void refreshLocalRunners();
    if (!watched.has(id)) showToast(say.setUpDone(name));
  } catch (error) {
    const failure = normalizeFailure(error);
    put(id, { ...states.get(id), phase: 'failed', failure });
    if (!watched.has(id)) showToast(say.setUpFailed(name, failureText(failure)));
  } finally {
    if (flush !== null) clearTimeout(flush);
    stop();
  }
}
