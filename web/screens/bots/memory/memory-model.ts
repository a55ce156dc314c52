// How the Memory tab and the follow-ups list read their records; pure.
import type { Bilingual, Chat, Followup, Memory, Person } from '../../../core/store/types';

/** The first word of a name. */
export function shortName(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}

export interface MemorySource {
  text: Bilingual;
  /** The group chat the text leads to. */
  link?: string;
}

/** Who added a memory, or in which chat the bot learned it. */
export function memorySource(memory: Memory, me: string, people: readonly Person[]): MemorySource {
  if (memory.addedBy.kind === 'person') {
    if (memory.addedBy.id === me) return { text: { de: 'von dir', en: 'by you' } };
    const person = people.find((p) => p.id === memory.addedBy.id);
    if (person) {
      const name = shortName(person.name);
      return { text: { de: `von ${name}`, en: `by ${name}` } };
    }
    return { text: { de: 'von einem früheren Mitglied', en: 'by a former member' } };
  }
  const chat = memory.chat;
  if (!chat) return { text: { de: 'aus einem Chat', en: 'from a chat' } };
  if (chat.kind === 'group') {
    return {
      text: { de: `aus ${chat.title}`, en: `from ${chat.title}` },
      link: `/chat/${encodeURIComponent(chat.id)}`,
    };
  }
  return { text: { de: 'aus deinem Direktchat', en: 'from your direct chat' } };
}

/** Team memories and private ones, each in list order. */
export function splitMemories(list: readonly Memory[]): { team: Memory[]; mine: Memory[] } {
  return {
    team: list.filter((m) => !m.private),
    mine: list.filter((m) => m.private),
  };
}

/** Whether the Memory tab's form may be sent. */
export function mayRemember(text: string, adding: boolean): boolean {
  return !adding && text.trim().length >= 2;
}

/** " · Direktchat" for a bot chat, " · {title}" for another, nothing for an unknown chat. */
export function followupWhere(followup: Followup, chats: readonly Chat[]): Bilingual | null {
  const chat = chats.find((c) => c.id === followup.chatId);
  if (!chat) return null;
  if (chat.kind === 'bot') return { de: 'Direktchat', en: 'Direct chat' };
  return chat.title;
}
