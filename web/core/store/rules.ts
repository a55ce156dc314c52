// The merge rules as pure functions: given the state and an arriving record, the slices to
// replace. Answers and live events are folded in by the same rules, so their arrival order
// does not change the end state. Store-bound versions are in merge.ts.
import { botStatusText } from '../text/labels';
import { appendRecord, findById, positionOf, replaceAt } from './id-index';
import type {
  Bot,
  Call,
  Chat,
  Computer,
  Message,
  Routine,
  ServiceBot,
  ServiceChat,
  State,
  TerminalLine,
} from './types';

type Slices = Partial<State>;

/** Terminal lines kept per computer. */
export const TERMINAL_LINES = 400;

/** What the person has in front of them: the location path and whether the page is visible. */
export interface Viewing {
  readonly path: string;
  readonly visible: boolean;
}

/** Whether a chat is in front of the person: its path is open and the page is visible. */
export function chatOnScreen(chatId: string, viewing: Viewing): boolean {
  if (!viewing.visible) return false;
  const { path } = viewing;
  return path === `/chat/${chatId}` || path === `/chat/${encodeURIComponent(chatId)}`;
}

export function patchedBot(state: State, id: string, fields: Partial<Bot>): Slices {
  const position = positionOf(state.bots, id);
  if (position < 0) return {};
  return { bots: replaceAt(state.bots, position, { ...state.bots[position], ...fields, id }) };
}

export function patchedMessage(
  state: State,
  id: string,
  change: (message: Message) => Message,
): Slices {
  const position = state.messages.indexOf(id);
  if (position < 0) return {};
  const current = state.messages.at(position) as Message;
  return { messages: state.messages.replaceAt(position, change(current)) };
}

export function upsertedMessage(state: State, message: Message, viewing: Viewing): Slices {
  const { messages } = state;
  const position = messages.indexOf(message.id);
  if (position >= 0) return { messages: messages.replaceAt(position, message) };

  // The service's copy of a message sent from here takes the optimistic message's place;
  // another optimistic message (a second "Hallo") is appended beside it instead.
  if (message.author === state.me && message.kind === 'text' && !message.id.startsWith('tmp-')) {
    const optimistic = messages.findTmp(
      (m) => m.chatId === message.chatId && m.kind === 'text' && m.text.de === message.text.de,
    );
    if (optimistic) {
      return { messages: messages.replaceAt(messages.indexOf(optimistic.id), message) };
    }
  }

  const appended = messages.append(message);
  if (message.author !== state.me && !chatOnScreen(message.chatId, viewing)) {
    const at = positionOf(state.chats, message.chatId);
    if (at >= 0) {
      const chat = state.chats[at];
      const chats = replaceAt(state.chats, at, { ...chat, unread: chat.unread + 1 });
      return { messages: appended, chats };
    }
  }
  return { messages: appended };
}

export function upsertedBot(state: State, bot: ServiceBot): Slices {
  const position = positionOf(state.bots, bot.id);
  let bots: Bot[];
  if (position >= 0) {
    // A bot's status changes only through status events; a record must not undo one.
    const { status, statusText } = state.bots[position];
    bots = replaceAt(state.bots, position, { ...bot, status, statusText });
  } else {
    bots = appendRecord(state.bots, { ...bot, statusText: botStatusText(bot.status) });
  }

  let chats: Chat[] | null = null;
  state.chats.forEach((chat, i) => {
    if (chat.kind === 'bot' && chat.members.includes(bot.id) && chat.title.de !== bot.name) {
      chats ??= state.chats.slice();
      chats[i] = { ...chat, title: { de: bot.name, en: bot.name } };
    }
  });
  return chats ? { bots, chats } : { bots };
}

export function upsertedChat(state: State, chat: ServiceChat): Slices {
  const position = positionOf(state.chats, chat.id);
  if (position >= 0) {
    return {
      chats: replaceAt(state.chats, position, { ...chat, unread: state.chats[position].unread }),
    };
  }
  return { chats: appendRecord(state.chats, { ...chat, unread: chat.unread ?? 0 }) };
}

export function upsertedCall(state: State, call: Call): Slices {
  const position = positionOf(state.calls, call.id);
  if (position < 0) return { calls: [call, ...state.calls] };
  const current = state.calls[position];
  const merged: Call = { ...current, ...call };
  if (!call.transcript || call.transcript.length === 0) {
    // A record without a transcript must not wipe one that was already loaded.
    if (current.transcript === undefined) delete (merged as { transcript?: unknown }).transcript;
    else (merged as { transcript?: Call['transcript'] }).transcript = current.transcript;
  }
  return { calls: replaceAt(state.calls, position, merged) };
}

function upserted<T extends { readonly id: string }>(list: readonly T[], record: T): T[] {
  const position = positionOf(list, record.id);
  return position >= 0 ? replaceAt(list, position, record) : appendRecord(list, record);
}

export function upsertedRoutine(state: State, routine: Routine): Slices {
  return { routines: upserted(state.routines, routine) };
}

export function upsertedComputer(state: State, computer: Computer): Slices {
  return { computers: upserted(state.computers, computer) };
}

export function removedBot(state: State, botId: string, chatIds: readonly string[]): Slices {
  const gone = new Set(chatIds);
  return {
    bots: state.bots.filter((b) => b.id !== botId),
    chats: state.chats
      .filter((c) => !gone.has(c.id))
      .map((c) =>
        c.members.includes(botId) ? { ...c, members: c.members.filter((m) => m !== botId) } : c,
      ),
    messages: gone.size ? state.messages.without((m) => gone.has(m.chatId)) : state.messages,
    routines: state.routines.filter((r) => r.botId !== botId),
  };
}

export function removedChat(state: State, chatId: string): Slices {
  return {
    chats: state.chats.filter((c) => c.id !== chatId),
    messages: state.messages.without((m) => m.chatId === chatId),
  };
}

export function removedRoutine(state: State, id: string): Slices {
  return { routines: state.routines.filter((r) => r.id !== id) };
}

export function removedComputer(state: State, id: string): Slices {
  return { computers: state.computers.filter((c) => c.id !== id) };
}

export function appendedTerminalLine(state: State, computerId: string, line: TerminalLine): Slices {
  const lines = [...(state.terminal.get(computerId) ?? []), line];
  const kept = lines.length > TERMINAL_LINES ? lines.slice(lines.length - TERMINAL_LINES) : lines;
  return { terminal: new Map(state.terminal).set(computerId, kept) };
}

/** Exposed for screens that must read a record by id without a selector. */
export { findById };
