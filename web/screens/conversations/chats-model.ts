// What the chats list shows, as pure functions of the store: the order of the chats, each
// row's last message, and who may delete a group.
import type { Bilingual, Chat, Message, State } from '../../core/store/types';
import { authorName } from '../../core/store/selectors';

const empty: Bilingual = { de: '', en: '' };

/** The one-line preview of a message, by its kind; an unknown kind shows nothing. */
export function messagePreview(message: Message | undefined): Bilingual {
  if (!message) return empty;
  switch (message.kind) {
    case 'text':
    case 'note':
      return message.text;
    case 'approval':
    case 'routine':
      return message.title;
    case 'followup':
      return { de: message.note, en: message.note };
    case 'wake':
      return { de: message.why, en: message.why };
    case 'call':
      return { de: 'Anruf', en: 'Call' };
    case 'steps':
      return message.text?.de ? message.text : { de: 'Arbeitet', en: 'Working' };
    default:
      return empty;
  }
}

/**
 * Chats with later activity first; equal activity and chats without messages keep their
 * store order, the latter at the end.
 */
export function orderChats(
  chats: readonly Chat[],
  activity: (chat: Chat) => string,
): readonly Chat[] {
  const keyed = chats.map((chat, index) => ({ chat, index, at: activity(chat) }));
  keyed.sort((a, b) => {
    if (a.at !== b.at) {
      if (!a.at) return 1;
      if (!b.at) return -1;
      return a.at < b.at ? 1 : -1;
    }
    return a.index - b.index;
  });
  return keyed.map((entry) => entry.chat);
}

export interface ChatListRow {
  chat: Chat;
  /** Clock time of the chat's last message in store order, "" without one. */
  at: string;
  /** For groups the first word of the last author's name, else "". */
  author: string;
  preview: Bilingual;
  live: boolean;
}

/** The rows of the chats list, in their order; one pass over all messages. */
export function chatListRows(state: State): ChatListRow[] {
  const latest = new Map<string, string>();
  const last = new Map<string, Message>();
  const all = state.messages.toArray();
  for (let i = 0; i < all.length; i += 1) {
    const message = all[i];
    last.set(message.chatId, message);
    const at = message.sentAt;
    if (at && at > (latest.get(message.chatId) ?? '')) latest.set(message.chatId, at);
  }
  const ordered = orderChats(state.chats, (chat) => latest.get(chat.id) ?? '');
  const liveBots = new Set(state.bots.filter((b) => b.status === 'live').map((b) => b.id));
  return ordered.map((chat) => {
    const message = last.get(chat.id);
    const author =
      chat.kind === 'group' && message
        ? (authorName(state, message.author).split(/\s+/)[0] ?? '')
        : '';
    return {
      chat,
      at: message?.at ?? '',
      author,
      preview: messagePreview(message),
      live: chat.members.some((id) => liveBots.has(id)),
    };
  });
}

/** The group's first member that is not a bot: the person who may delete it besides admins. */
export function firstPersonMember(chat: Chat, botIds: ReadonlySet<string>): string | undefined {
  return chat.members.find((id) => !botIds.has(id));
}

/** Owners, admins and the group's first person member may delete a group. */
export function mayDeleteGroup(state: State, chat: Chat): boolean {
  if (chat.kind !== 'group') return false;
  const role = state.workspace?.role;
  if (role === 'owner' || role === 'admin') return true;
  const botIds = new Set(state.bots.map((bot) => bot.id));
  return firstPersonMember(chat, botIds) === state.me;
}

let lastRows: { key: readonly unknown[]; rows: ChatListRow[] } | null = null;

/** `chatListRows`, the same array while chats, messages, bots and people stay the same. */
export function selectChatListRows(state: State): ChatListRow[] {
  const key = [state.chats, state.messages, state.bots, state.people];
  if (lastRows && lastRows.key.every((part, i) => part === key[i])) return lastRows.rows;
  lastRows = { key, rows: chatListRows(state) };
  return lastRows.rows;
}
