// What the computer screens change in the store and at the service: computers, the terminal
// lines and the remote browser's state.
import { describeError, endpoints, isApiError } from '../../core/api';
import type { BrowserAction } from '../../core/api/endpoints';
import { get, removeComputer as dropComputer, update, upsertComputer } from '../../core/store';
import type { BrowserState, Computer } from '../../core/store/types';
import { showToast } from '../../core/toast/toast';
import { texts } from './texts';

/** What the service answers for a new computer or a new key. */
export interface RunnerCommands {
  readonly url: string;
  readonly server: string;
  readonly serverReachable: boolean;
  readonly build: string;
  readonly docker: string;
  readonly node: string;
}

export interface KeyAnswer {
  readonly token: string;
  readonly commands: RunnerCommands;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function readCommands(value: unknown): RunnerCommands {
  const c = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  return {
    url: text(c.url),
    server: text(c.server),
    serverReachable: c.serverReachable === true,
    build: text(c.build),
    docker: text(c.docker),
    node: text(c.node),
  };
}

function readKey(answer: Record<string, unknown>): KeyAnswer {
  return { token: text(answer.token), commands: readCommands(answer.commands) };
}

/** Registers a computer; the caller gets the record with the key. Failures reach the caller. */
export async function createComputer(name: string): Promise<KeyAnswer & { computer: Computer }> {
  const answer = await endpoints.createComputer(name);
  upsertComputer(answer.computer);
  return { computer: answer.computer, ...readKey(answer) };
}

export async function newKey(id: string): Promise<KeyAnswer> {
  return readKey(await endpoints.newRunnerToken(id));
}

export async function renameComputer(id: string, name: string): Promise<void> {
  const before = get().computers.find((c) => c.id === id);
  if (before) upsertComputer({ ...before, name });
  try {
    await endpoints.renameComputer(id, name);
  } catch (error) {
    if (before) upsertComputer(before);
    showToast(describeError(error, texts.notSaved));
  }
}

/** Removes the computer at the service, then here; true when the service removed it. */
export async function removeComputer(id: string): Promise<boolean> {
  try {
    await endpoints.deleteComputer(id);
  } catch (error) {
    showToast(describeError(error, texts.notRemoved));
    return false;
  }
  dropComputer(id);
  update((s) => ({
    bots: s.bots.map((b) => (b.computerId === id ? { ...b, computerId: '' } : b)),
  }));
  showToast(texts.removed);
  return true;
}

export function clearTerminal(id: string): void {
  update((s) => ({ terminal: new Map(s.terminal).set(id, []) }));
}

function readBrowser(answer: Record<string, unknown>): BrowserState {
  return {
    frame: (answer.frame as BrowserState['frame']) ?? null,
    control: (answer.control as BrowserState['control']) ?? null,
    maySteer: answer.maySteer === true,
  };
}

function storeBrowser(id: string, answer: Record<string, unknown>): void {
  update((s) => ({ browser: new Map(s.browser).set(id, readBrowser(answer)) }));
}

export async function loadBrowser(id: string): Promise<void> {
  try {
    storeBrowser(id, await endpoints.getBrowser(id));
  } catch {
    // The view then offers no controls and keeps the picture area's text.
  }
}

export async function takeBrowser(id: string, take: boolean): Promise<boolean> {
  try {
    storeBrowser(id, await endpoints.controlBrowser(id, take));
    return true;
  } catch (error) {
    const status = isApiError(error) ? error.status : 0;
    showToast(
      status === 409
        ? texts.someoneElse
        : status === 403
          ? texts.onlyManagers
          : texts.failedTryAgain,
    );
    await loadBrowser(id);
    return false;
  }
}

export async function actOnBrowser(id: string, action: BrowserAction): Promise<boolean> {
  try {
    storeBrowser(id, await endpoints.actInBrowser(id, action));
    return true;
  } catch (error) {
    showToast(
      isApiError(error) && error.code === 'not_in_control' ? texts.turnRanOut : texts.noAnswer,
    );
    await loadBrowser(id);
    return false;
  }
}
