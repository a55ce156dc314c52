// Bringing a workspace into the store and taking it out again: bootstrap, reset,
// switching, joining, signing out and the reaction to an expired session.
import { setSessionExpiredHook } from '../api/client';
import { getBootstrap, joinInvite, patchWorkspace, type BootstrapAnswer } from '../api/endpoints';
import { readSessionToken, readWorkspaceId, storeWorkspaceId } from '../api/stored';
import { applyEvent } from '../events/apply';
import { cancelScheduledReloads } from '../events/reloads';
import { openEventStream, type StopStream } from '../events/stream';
import { initialWorkspaceState } from '../store/initial';
import { normalizeFreshMessages } from '../store/normalize';
import { placeDefinedSymbols } from '../ui/symbols';
import { get, update } from '../store/store';
import type { Bot, Call, Chat, Phase, State } from '../store/types';
import { botStatusText, quote } from '../text/labels';
import { logout } from '../signin/flow';
import { showToast } from '../toast/toast';
import { shareMessages, shareRecords, shareValue } from './share';

export const BOOTSTRAP_RETRY_MS = 5000;
const BERLIN = 'Europe/Berlin';

export type { BootstrapAnswer };

let stopStream: StopStream | null = null;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
// Counts resets: an answer that arrives after a reset belongs to a workspace that is gone.
let generation = 0;

function cancelRetry(): void {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
}

const list = <T>(value: readonly T[] | undefined | null): readonly T[] =>
  Array.isArray(value) ? value : [];

/**
 * The slices of one snapshot, with what the client keeps across bootstraps carried over and
 * every record and list that did not change kept as the very same value. The answer's messages
 * are taken over: they are put in the store's form where they stand.
 */
export function snapshotSlices(state: State, answer: BootstrapAnswer): Partial<State> {
  const unreadOf = new Map(state.chats.map((c) => [c.id, c.unread] as const));
  const transcriptOf = new Map(state.calls.map((c) => [c.id, c.transcript] as const));
  const chats: Chat[] = list(answer.chats).map((c) => ({ ...c, unread: unreadOf.get(c.id) ?? 0 }));
  const calls: Call[] = list(answer.calls).map((c) => {
    const kept = transcriptOf.get(c.id);
    return kept !== undefined ? { ...c, transcript: kept } : c;
  });
  const bots: Bot[] = list(answer.bots).map((b) => ({ ...b, statusText: botStatusText(b.status) }));
  const workspace = { ...answer.workspace, role: answer.role };
  return {
    phase: 'ready',
    workspace: shareValue(state.workspace, workspace),
    workspaces: shareValue(state.workspaces, list(answer.workspaces)),
    me: answer.me,
    people: shareRecords(state.people, list(answer.people)),
    bots: shareRecords(state.bots, bots),
    chats: shareRecords(state.chats, chats),
    messages: shareMessages(state.messages, normalizeFreshMessages(list(answer.messages))),
    calls: shareRecords(state.calls, calls),
    routines: shareRecords(state.routines, list(answer.routines)),
    computers: shareRecords(state.computers, list(answer.computers)),
    invites: shareRecords(state.invites, list(answer.invites)),
    keys: shareValue(state.keys, list(answer.keys)),
    vault: shareRecords(state.vault, list(answer.vault)),
    spend: shareValue(state.spend, answer.spend ?? null),
    orvexAi: shareValue(state.orvexAi, answer.orvexAi ?? null),
    hubWrite: answer.hubWrite !== false,
    botsUseHub: answer.botsUseHub === true,
    memories: new Map(),
    followups: new Map(),
  };
}

function deviceTimeZone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || undefined;
  } catch {
    return undefined;
  }
}

/** An owner whose workspace still has the default zone gets the device's zone. */
function adoptDeviceTimeZone(answer: BootstrapAnswer): void {
  // Asking for the device's zone loads the engine's locale data: only an owner whose
  // workspace still has the default zone asks.
  if (answer.role !== 'owner' || answer.workspace.timeZone !== BERLIN) return;
  const zone = deviceTimeZone();
  if (!zone || zone === BERLIN) return;
  const id = answer.workspace.id;
  patchWorkspace({ timeZone: zone }).then(
    () =>
      update((s) =>
        s.workspace && s.workspace.id === id
          ? { workspace: { ...s.workspace, timeZone: zone } }
          : {},
      ),
    () => {},
  );
}

/** Fetches the workspace snapshot and fills the store; retries every 5 s while it fails. */
export async function loadWorkspace(): Promise<void> {
  cancelRetry();
  const mine = generation;
  let answer: BootstrapAnswer;
  try {
    const asked = getBootstrap();
    // The icons' drawings go into the page while the answer is on its way.
    placeDefinedSymbols();
    answer = await asked;
    if (!answer || typeof answer !== 'object' || !answer.workspace) throw new Error('no snapshot');
  } catch {
    if (mine !== generation || !readSessionToken()) return;
    update(() => ({ link: 'offline' }));
    cancelRetry();
    retryTimer = setTimeout(() => void loadWorkspace(), BOOTSTRAP_RETRY_MS);
    return;
  }
  if (mine !== generation) return;
  // Writing storage is a synchronous trip out of the page even for the same value, and the
  // id mostly is the one stored already.
  if (readWorkspaceId() !== answer.workspace.id) storeWorkspaceId(answer.workspace.id);
  update((s) => snapshotSlices(s, answer));
  // Not needed for the first frame, which the snapshot's render is on its way to.
  setTimeout(() => {
    if (mine === generation) adoptDeviceTimeZone(answer);
  }, 0);
  if (!stopStream) {
    update(() => ({ link: 'connecting' }));
    stopStream = openEventStream(
      (event) => applyEvent(event, () => void loadWorkspace()),
      () => void loadWorkspace(),
      (online) => update(() => ({ link: online ? 'online' : 'offline' })),
    );
  }
}

/** Empties every workspace slice and shows `phase`; the stream and pending retries stop first. */
export function resetWorkspace(phase: Phase): void {
  generation += 1;
  stopStream?.();
  stopStream = null;
  cancelRetry();
  cancelScheduledReloads();
  update(() => ({ ...initialWorkspaceState(), phase, link: 'connecting' }));
}

export function switchWorkspace(id: string): void {
  if (id === get().workspace?.id) return;
  storeWorkspaceId(id);
  resetWorkspace('loading');
  void loadWorkspace();
}

/** Joins by invite code; a failed join is the caller's to word, the current workspace stays. */
export async function joinWorkspace(code: string): Promise<void> {
  const { workspace } = await joinInvite(code);
  storeWorkspaceId(workspace.id);
  resetWorkspace('loading');
  void loadWorkspace();
  showToast({
    de: `Willkommen in ${quote('de', workspace.name)}.`,
    en: `Welcome to "${workspace.name}".`,
  });
}

export async function signOut(): Promise<void> {
  await logout();
  storeWorkspaceId(null);
  resetWorkspace('signed-out');
}

/** Installed into the API client at start: an expired session returns to the sign-in screen once. */
export function handleSessionExpired(): void {
  if (get().phase === 'signed-out') return;
  resetWorkspace('signed-out');
  showToast({
    de: 'Deine Anmeldung ist abgelaufen. Melde dich bitte erneut an.',
    en: 'Your session has ended. Please sign in again.',
  });
}

export function installSessionExpiredHandler(): void {
  setSessionExpiredHook(handleSessionExpired);
}

/** Whether a live event stream is running (for tests and diagnostics). */
export function streamRunning(): boolean {
  return stopStream !== null;
}
