// The chat operations other screens use too: mark as read, send, page back, decide.
import { describeError, endpoints } from '../../core/api';
import {
  get,
  normalizeMessage,
  patchMessage,
  tmpId,
  update,
  upsertMessage,
  type ApprovalMessage,
  type Message,
} from '../../core/store';
import { positionOf, replaceAt } from '../../core/store/id-index';
import { formatClock } from '../../core/format';
import { showToast } from '../../core/toast/toast';

export { openBotChat } from '../../core/actions/open-bot-chat';

/** Messages per page of history. */
export const PAGE_SIZE = 100;

const notSent = { de: 'Nachricht nicht gesendet.', en: 'Message not sent.' };
const notDecided = {
  de: 'Die Entscheidung kam nicht an.',
  en: 'The decision did not go through.',
};

/** Unread counts live on the client only, so this is a store change alone. */
export function markChatRead(chatId: string): void {
  update((s) => {
    const at = positionOf(s.chats, chatId);
    if (at < 0 || s.chats[at].unread === 0) return {};
    return { chats: replaceAt(s.chats, at, { ...s.chats[at], unread: 0 }) };
  });
}

/**
 * Shows the text at once as a client-only message, then lets the service's copy take its
 * place; a refused send removes exactly that message again.
 */
export async function sendMessage(chatId: string, text: string): Promise<void> {
  const trimmed = text.trim();
  if (!trimmed) return;
  const id = tmpId('tmp-');
  const optimistic: Message = {
    id,
    chatId,
    author: get().me,
    at: formatClock(new Date()),
    kind: 'text',
    text: { de: trimmed, en: trimmed },
  };
  update((s) => ({ messages: s.messages.append(optimistic) }));
  try {
    const answer = await endpoints.sendMessage(chatId, trimmed);
    const message = answer?.message;
    if (!message || typeof message.id !== 'string') throw new Error('answer without message');
    upsertMessage(normalizeMessage(message));
  } catch (error) {
    update((s) => ({ messages: s.messages.without((m) => m.id === id) }));
    showToast(describeError(error, notSent));
  }
}

/** Fetches the page before the oldest held message; resolves to how many were new. */
export async function loadOlderMessages(chatId: string): Promise<number> {
  const oldest = get()
    .messages.ofChat(chatId)
    .find((m) => m.sentAt);
  if (!oldest?.sentAt) return 0;
  try {
    const answer = await endpoints.olderMessages(chatId, oldest.sentAt);
    const raw = answer?.messages ?? [];
    if (!Array.isArray(raw)) return 0;
    let added = 0;
    update((s) => {
      const seen = new Set<string>();
      const fresh = raw
        .map(normalizeMessage)
        .filter((m) => !s.messages.has(m.id) && !seen.has(m.id) && seen.add(m.id));
      added = fresh.length;
      return fresh.length ? { messages: s.messages.prepend(fresh) } : {};
    });
    return added;
  } catch {
    return 0;
  }
}

/**
 * Decides at once on screen, then tells the service. A refusal puts the card back, except
 * when the approval expired or was decided elsewhere: then it stays decided until the
 * service's update brings the true state.
 */
export async function decideApproval(messageId: string, approve: boolean): Promise<void> {
  const before = get().messages.get(messageId);
  if (!before || before.kind !== 'approval' || before.state !== 'pending') return;
  const me = get().me;
  patchMessage(messageId, (m) =>
    m.kind === 'approval' ? { ...m, state: approve ? 'approved' : 'declined', decidedBy: me } : m,
  );
  try {
    await endpoints.decideApproval(before.approvalId, approve ? 'approve' : 'decline');
  } catch (error) {
    const code = (error as { code?: unknown } | null)?.code;
    if (code !== 'expired' && code !== 'already_decided') {
      patchMessage(messageId, (m) => (m.kind === 'approval' ? (before as ApprovalMessage) : m));
    }
    showToast(describeError(error, notDecided));
  }
}
