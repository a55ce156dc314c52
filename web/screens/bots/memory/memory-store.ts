// The store operations behind the Memory tab and the follow-ups list: load at once, add,
// forget with undo, remove. Changes show at once and are put back when the service refuses.
import { ApiError, describeError, endpoints } from '../../../core/api';
import { reloadFollowups, reloadMemories } from '../../../core/events/reloads';
import { get, update } from '../../../core/store';
import type { Followup, Memory } from '../../../core/store/types';
import { showToast } from '../../../core/toast/toast';

export const memoryTexts = {
  full: {
    de: 'Das Gedächtnis ist voll (200 Einträge). Lösch zuerst etwas, das nicht mehr stimmt.',
    en: 'The memory is full (200 entries). Remove something outdated first.',
  },
  notKept: { de: 'Nicht gemerkt.', en: 'Not saved.' },
  forgotten: { de: 'Vergessen.', en: 'Forgotten.' },
  notForgotten: { de: 'Nicht vergessen.', en: 'Not forgotten.' },
  followupRemoved: { de: 'Wiedervorlage gestrichen.', en: 'Follow-up removed.' },
  followupNotRemoved: { de: 'Nicht gestrichen.', en: 'Not removed.' },
};

function setMemories(botId: string, list: readonly Memory[]): void {
  update((s) => ({ memories: new Map(s.memories).set(botId, list) }));
}

function setFollowups(botId: string, list: readonly Followup[]): void {
  update((s) => ({ followups: new Map(s.followups).set(botId, list) }));
}

/** Loads a bot's memories now; a failure leaves the store as it was. */
export async function loadMemories(botId: string): Promise<void> {
  await reloadMemories(botId).catch(() => {});
}

/** Loads a bot's follow-ups now; a failure leaves the store as it was. */
export async function loadFollowups(botId: string): Promise<void> {
  await reloadFollowups(botId).catch(() => {});
}

/** Keeps a memory; the service's copy goes first. Resolves to whether it was kept. */
export async function addMemory(botId: string, text: string, isPrivate: boolean): Promise<boolean> {
  try {
    const answer = await endpoints.addMemory(botId, text, isPrivate);
    const memory = answer?.memory;
    if (!memory || typeof memory.id !== 'string') throw new Error('answer without memory');
    const list = get().memories.get(botId) ?? [];
    setMemories(botId, [memory, ...list.filter((m) => m.id !== memory.id)]);
    return true;
  } catch (error) {
    if (error instanceof ApiError && error.code === 'limit_reached') showToast(memoryTexts.full);
    else showToast(describeError(error, memoryTexts.notKept));
    return false;
  }
}

/** Forgets a memory at once; "Vergessen." offers to keep the same text again. */
export async function forgetMemory(botId: string, memory: Memory): Promise<void> {
  const before = get().memories.get(botId) ?? [];
  setMemories(
    botId,
    before.filter((m) => m.id !== memory.id),
  );
  try {
    await endpoints.deleteMemory(memory.id);
    showToast(memoryTexts.forgotten, () => void addMemory(botId, memory.text, memory.private));
  } catch (error) {
    setMemories(botId, before);
    showToast(describeError(error, memoryTexts.notForgotten));
  }
}

/** Removes a follow-up at once and puts it back when the service refuses. */
export async function removeFollowup(botId: string, followup: Followup): Promise<void> {
  const before = get().followups.get(botId) ?? [];
  setFollowups(
    botId,
    before.filter((f) => f.id !== followup.id),
  );
  try {
    await endpoints.deleteFollowup(followup.id);
    showToast(memoryTexts.followupRemoved);
  } catch (error) {
    setFollowups(botId, before);
    showToast(describeError(error, memoryTexts.followupNotRemoved));
  }
}
