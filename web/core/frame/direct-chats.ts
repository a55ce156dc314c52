// Which chat is each bot's direct chat with me, for every bot at once: the sidebar and the
// home strip ask this of every bot on every store change, and scanning all chats per bot
// costs bots × chats in a big workspace. Pure; one index per chat list and person.
import type { Chat } from '../store/types';

export type DirectChats = ReadonlyMap<string, Chat>;

let lastChats: readonly Chat[] | null = null;
let lastMe = '';
let lastIndex: DirectChats = new Map();

/**
 * The first chat of kind "bot" that holds me, by each other member's id: the chat
 * `directBotChat` finds for that bot. The same list and person give the very same map.
 */
export function directChats(chats: readonly Chat[], me: string): DirectChats {
  if (chats === lastChats && me === lastMe) return lastIndex;
  const index = new Map<string, Chat>();
  for (const chat of chats) {
    if (chat.kind !== 'bot' || !chat.members.includes(me)) continue;
    for (const member of chat.members) if (!index.has(member)) index.set(member, chat);
  }
  lastChats = chats;
  lastMe = me;
  lastIndex = index;
  return index;
}
