// Create, update, delete and pin bots. Each shows its change in the store at once (update,
// pin, delete) and puts back what it changed when the service refuses.
import { describeError, endpoints } from '../../core/api';
import {
  MessageList,
  get,
  patchBot,
  removeBot,
  update,
  upsertBot,
  upsertChat,
  type Bot,
  type Chat,
  type Message,
  type Routine,
  type ServiceBot,
  type State,
} from '../../core/store';
import { positionOf, replaceAt } from '../../core/store/id-index';
import type { Bilingual } from '../../core/text/bilingual';
import { showToast } from '../../core/toast/toast';

export const actionTexts = {
  notCreated: { de: 'Der Bot wurde nicht angelegt.', en: 'The bot was not created.' },
  notSaved: { de: 'Nicht gespeichert.', en: 'Not saved.' },
  notDeleted: { de: 'Der Bot wurde nicht gelöscht.', en: 'The bot was not deleted.' },
  deleted: { de: 'Bot gelöscht.', en: 'Bot deleted.' },
} satisfies Record<string, Bilingual>;

export interface NewBot {
  name: string;
  shape: string;
  color: string;
  role: string;
  instructions: string;
  model: string;
}

/** Resolves to the new bot's direct chat id, or null (also when the service made none). */
export async function createBot(fields: NewBot): Promise<string | null> {
  try {
    const answer = await endpoints.createBot({ ...fields, lang: get().lang });
    if (!answer?.bot || typeof answer.bot.id !== 'string') throw new Error('answer without bot');
    upsertBot(answer.bot);
    if (answer.chat && typeof answer.chat.id === 'string') {
      upsertChat(answer.chat);
      return answer.chat.id;
    }
    return null;
  } catch (error) {
    showToast(describeError(error, actionTexts.notCreated));
    return null;
  }
}

/** A change as PATCH takes it: texts as plain strings, no computer as null. */
export interface BotChange {
  name?: string;
  role?: string;
  instructions?: string;
  shape?: string;
  color?: string;
  computerId?: string | null;
  askCommands?: boolean;
  askWrites?: boolean;
  askMemory?: boolean;
  alwaysAsk?: readonly string[];
  alwaysOn?: boolean;
  lang?: 'de' | 'en';
  model?: string;
  pinned?: boolean;
}

/** How a change reads in the store record. */
export function changedRecord(bot: Bot, change: BotChange): Bot {
  const { role, instructions, computerId, model, ...plain } = change;
  const next: Bot = { ...bot, ...plain } as Bot;
  return {
    ...next,
    ...(role !== undefined ? { role: { de: role, en: role } } : {}),
    ...(instructions !== undefined ? { instructions: { de: instructions, en: instructions } } : {}),
    ...(computerId !== undefined ? { computerId: computerId ?? '' } : {}),
    ...(model !== undefined ? { model: { source: 'own-key', name: model } } : {}),
  };
}

function putBack(before: Bot): void {
  update((s) => {
    const at = positionOf(s.bots, before.id);
    return at < 0 ? {} : { bots: replaceAt(s.bots, at, before) };
  });
}

/** Resolves to whether the service took the change. */
export async function updateBot(id: string, change: BotChange): Promise<boolean> {
  const before = get().bots.find((b) => b.id === id);
  if (!before) return false;
  update((s) => {
    const at = positionOf(s.bots, id);
    return at < 0 ? {} : { bots: replaceAt(s.bots, at, changedRecord(s.bots[at], change)) };
  });
  try {
    const answer = await endpoints.patchBotCall(id, { ...change });
    if (answer?.bot && typeof answer.bot.id === 'string') upsertBot(answer.bot as ServiceBot);
    return true;
  } catch (error) {
    putBack(before);
    showToast(describeError(error, actionTexts.notSaved));
    return false;
  }
}

export async function togglePin(id: string): Promise<void> {
  const bot = get().bots.find((b) => b.id === id);
  if (!bot) return;
  const pinned = !bot.pinned;
  patchBot(id, { pinned });
  try {
    await endpoints.patchBotCall(id, { pinned });
  } catch (error) {
    patchBot(id, { pinned: !pinned });
    showToast(describeError(error, actionTexts.notSaved));
  }
}

/** What a delete takes out of the store, to put back exactly that. */
export interface Removed {
  bot: Bot;
  botAt: number;
  chats: { chat: Chat; at: number }[];
  messages: Message[];
  /** Order of every message before the delete, to put the removed ones back in place. */
  order: Map<string, number>;
  groups: string[];
  routines: { routine: Routine; at: number }[];
}

export function whatDeleteRemoves(state: State, botId: string): Removed | null {
  const botAt = positionOf(state.bots, botId);
  if (botAt < 0) return null;
  const chats: Removed['chats'] = [];
  const groups: string[] = [];
  state.chats.forEach((chat, at) => {
    if (!chat.members.includes(botId)) return;
    if (chat.kind === 'bot') chats.push({ chat, at });
    else groups.push(chat.id);
  });
  const gone = new Set(chats.map((c) => c.chat.id));
  const order = new Map<string, number>();
  const messages: Message[] = [];
  let i = 0;
  for (const m of state.messages) {
    order.set(m.id, i++);
    if (gone.has(m.chatId)) messages.push(m);
  }
  const routines: Removed['routines'] = [];
  state.routines.forEach((routine, at) => {
    if (routine.botId === botId) routines.push({ routine, at });
  });
  return { bot: state.bots[botAt], botAt, chats, messages, order, groups, routines };
}

function insertAt<T extends { id: string }>(list: readonly T[], record: T, at: number): T[] {
  if (list.some((r) => r.id === record.id)) return list.slice();
  const next = list.slice();
  next.splice(Math.min(at, next.length), 0, record);
  return next;
}

/**
 * Puts back what a delete removed, leaving whatever arrived meanwhile: messages come back in
 * their old order, messages that are new since keep their place after them.
 */
export function restoreRemoved(state: State, removed: Removed): Partial<State> {
  const botId = removed.bot.id;
  const bots = insertAt(state.bots, removed.bot, removed.botAt);
  let chats = state.chats.map((c) =>
    removed.groups.includes(c.id) && !c.members.includes(botId)
      ? { ...c, members: [...c.members, botId] }
      : c,
  );
  for (const { chat, at } of removed.chats) chats = insertAt(chats, chat, at);
  let routines = state.routines.slice();
  for (const { routine, at } of removed.routines) routines = insertAt(routines, routine, at);
  const back = removed.messages.filter((m) => !state.messages.has(m.id));
  let messages = state.messages;
  if (back.length) {
    const rank = (m: Message, fallback: number) => removed.order.get(m.id) ?? fallback;
    const all = [...state.messages.toArray(), ...back].map((m, i) => ({
      m,
      key: rank(m, Number.MAX_SAFE_INTEGER),
      i,
    }));
    all.sort((a, b) => a.key - b.key || a.i - b.i);
    messages = MessageList.from(all.map((x) => x.m));
  }
  return { bots, chats, routines, messages };
}

/** Resolves once the service answered; the bot leaves the store at once. */
export async function deleteBot(id: string): Promise<boolean> {
  const removed = whatDeleteRemoves(get(), id);
  if (!removed) return false;
  removeBot(
    id,
    removed.chats.map((c) => c.chat.id),
  );
  try {
    await endpoints.deleteBot(id);
    showToast(actionTexts.deleted);
    return true;
  } catch (error) {
    update((s) => restoreRemoved(s, removed));
    showToast(describeError(error, actionTexts.notDeleted));
    return false;
  }
}
