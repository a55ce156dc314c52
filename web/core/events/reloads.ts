// Reloads that live events ask for. Bursts coalesce: one reload per window (and per
// bot for memories and follow-ups). A failed reload leaves the store as it was.
import { getFollowups, getMemories, getOrvexAi, getSpend, getVault } from '../api/endpoints';
import { get, update } from '../store/store';
import { isAdmin } from '../store/selectors';

export const VAULT_RELOAD_MS = 150;
export const CREDIT_RELOAD_MS = 1000;
export const BOT_LIST_RELOAD_MS = 150;

const scheduled = new Map<string, ReturnType<typeof setTimeout>>();

/** Runs `reload` after `ms` unless a reload under the same key is already waiting. */
function coalesce(key: string, ms: number, reload: () => Promise<void>): void {
  if (scheduled.has(key)) return;
  scheduled.set(
    key,
    setTimeout(() => {
      scheduled.delete(key);
      reload().catch(() => {});
    }, ms),
  );
}

/** Drops every waiting reload (the workspace they belong to is gone). */
export function cancelScheduledReloads(): void {
  for (const timer of scheduled.values()) clearTimeout(timer);
  scheduled.clear();
}

export async function reloadVault(): Promise<void> {
  const answer = await getVault();
  update(() => ({ vault: answer?.entries ?? [] }));
}

export async function reloadSpend(): Promise<void> {
  const answer = await getSpend();
  if (!answer) return;
  const limitEur = typeof answer.limitEur === 'number' ? answer.limitEur : null;
  const eur = Number(answer.eur) || 0;
  update(() => ({ spend: { ok: limitEur === null || eur < limitEur, eur, limitEur } }));
}

export async function reloadOrvexAi(): Promise<void> {
  const answer = await getOrvexAi();
  update(() => ({ orvexAi: answer }));
}

export async function reloadMemories(botId: string): Promise<void> {
  const answer = await getMemories(botId);
  const list = answer?.memories ?? [];
  update((s) => ({ memories: new Map(s.memories).set(botId, list) }));
}

export async function reloadFollowups(botId: string): Promise<void> {
  const answer = await getFollowups(botId);
  const list = answer?.followups ?? [];
  update((s) => ({ followups: new Map(s.followups).set(botId, list) }));
}

export function scheduleVaultReload(): void {
  coalesce('vault', VAULT_RELOAD_MS, reloadVault);
}

export function scheduleCreditReload(): void {
  coalesce('credit', CREDIT_RELOAD_MS, reloadOrvexAi);
}

export function scheduleMemoryReload(botId: string): void {
  if (!get().memories.has(botId)) return;
  coalesce(`memories:${botId}`, BOT_LIST_RELOAD_MS, () => reloadMemories(botId));
}

export function scheduleFollowupReload(botId: string): void {
  if (!get().followups.has(botId)) return;
  coalesce(`followups:${botId}`, BOT_LIST_RELOAD_MS, () => reloadFollowups(botId));
}

/** Spend figures are only for owners and admins. */
export function refreshSpendIfAdmin(): void {
  if (isAdmin(get())) reloadSpend().catch(() => {});
}
