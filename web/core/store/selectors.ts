// Shared selectors: pure functions of a state. List results are cached per input so the
// same state gives the same array, which keeps the store hook from re-rendering needlessly.
import { findById } from './id-index';
import type { ApprovalMessage, Bot, Chat, Message, Person, Routine, State } from './types';

export function botById(state: State, id: string): Bot | undefined {
  return findById(state.bots, id);
}

export function personById(state: State, id: string): Person | undefined {
  return findById(state.people, id);
}

/** My direct chat with a bot: the first chat of kind "bot" with both of us as members. */
export function directBotChat(state: State, botId: string): Chat | undefined {
  return state.chats.find(
    (c) => c.kind === 'bot' && c.members.includes(botId) && c.members.includes(state.me),
  );
}

/** Where a bot leads: its direct chat when there is one, else its bot screen. */
export function botLink(state: State, botId: string): string {
  const chat = directBotChat(state, botId);
  return chat ? `/chat/${chat.id}` : `/bots/${botId}`;
}

export function workspaceName(state: State): string {
  return state.workspace?.name ?? '';
}

export function isAdmin(state: State): boolean {
  const role = state.workspace?.role;
  return role === 'owner' || role === 'admin';
}

const approvalsMemo = new WeakMap<readonly Message[], { me: string; result: ApprovalMessage[] }>();

/** Approvals still open that I may decide (no decider, or me), in store order. */
export function pendingApprovals(state: State): readonly ApprovalMessage[] {
  const approvals = state.messages.ofKind('approval');
  const known = approvalsMemo.get(approvals);
  if (known && known.me === state.me) return known.result;
  const result = (approvals as readonly ApprovalMessage[]).filter(
    (m) => m.state === 'pending' && (!m.decider || m.decider === state.me),
  );
  approvalsMemo.set(approvals, { me: state.me, result });
  return result;
}

const routinesMemo = new WeakMap<readonly Routine[], Map<string, Routine[]>>();

export function routinesOfBot(state: State, botId: string): readonly Routine[] {
  let byBot = routinesMemo.get(state.routines);
  if (!byBot) {
    byBot = new Map();
    routinesMemo.set(state.routines, byBot);
  }
  let result = byBot.get(botId);
  if (!result) {
    result = state.routines.filter((r) => r.botId === botId);
    byBot.set(botId, result);
  }
  return result;
}

/** The messages of one chat in store order. */
export function messagesOfChat(state: State, chatId: string): readonly Message[] {
  return state.messages.ofChat(chatId);
}

/** The display name of a message author: "Murra" for the system, a bot's or a person's name. */
export function authorName(state: State, author: string): string {
  if (author === 'system') return 'Murra';
  return botById(state, author)?.name ?? personById(state, author)?.name ?? '';
}
