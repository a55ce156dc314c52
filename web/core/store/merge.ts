// The merge rules, each one store update. Service answers and live events fold single
// records into the store through these; what the page shows now is read here, so the rules
// themselves stay pure.
import * as rules from './rules';
import { update } from './store';
import type {
  Bot,
  Call,
  Computer,
  Message,
  Routine,
  ServiceBot,
  ServiceChat,
  TerminalLine,
} from './types';

/** The bot with `id` gets `fields` laid over it. */
export function patchBot(id: string, fields: Partial<Bot>): void {
  update((s) => rules.patchedBot(s, id, fields));
}

/** The message with `id` is replaced by what `change` returns for it. */
export function patchMessage(id: string, change: (message: Message) => Message): void {
  update((s) => rules.patchedMessage(s, id, change));
}

/** Where the person is looking now; nothing is on screen without a page. */
function viewingNow(): rules.Viewing {
  if (typeof location === 'undefined' || typeof document === 'undefined') {
    return { path: '', visible: false };
  }
  return { path: location.pathname, visible: document.visibilityState === 'visible' };
}

/**
 * A normalised message is replaced where it stands, takes the place of the matching
 * optimistic message, or is appended (raising its chat's `unread` when it is not on screen).
 */
export function upsertMessage(message: Message): void {
  update((s) => rules.upsertedMessage(s, message, viewingNow()));
}

/** A bot record from the service; the bot's current status is kept, its direct chats renamed. */
export function upsertBot(bot: ServiceBot): void {
  update((s) => rules.upsertedBot(s, bot));
}

/** A chat record from the service; the client-side `unread` is carried over. */
export function upsertChat(chat: ServiceChat): void {
  update((s) => rules.upsertedChat(s, chat));
}

/** A call record; an empty transcript keeps the one already loaded; new calls go first. */
export function upsertCall(call: Call): void {
  update((s) => rules.upsertedCall(s, call));
}

export function upsertRoutine(routine: Routine): void {
  update((s) => rules.upsertedRoutine(s, routine));
}

export function upsertComputer(computer: Computer): void {
  update((s) => rules.upsertedComputer(s, computer));
}

/** Removes a bot, the listed chats with their messages, its memberships and its routines. */
export function removeBot(botId: string, chatIds: readonly string[]): void {
  update((s) => rules.removedBot(s, botId, chatIds));
}

/** Removes a chat and all its messages. */
export function removeChat(chatId: string): void {
  update((s) => rules.removedChat(s, chatId));
}

export function removeRoutine(id: string): void {
  update((s) => rules.removedRoutine(s, id));
}

/** Removes a computer; bots keep their `computerId`. */
export function removeComputer(id: string): void {
  update((s) => rules.removedComputer(s, id));
}

/** Appends one output line to a computer's terminal, keeping the last 400. */
export function appendTerminalLine(computerId: string, line: TerminalLine): void {
  update((s) => rules.appendedTerminalLine(s, computerId, line));
}
