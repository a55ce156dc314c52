// My direct chat with a bot, created at the service when there is none yet. Several screens
// open it (the sidebar, home, the bot screen, calls, routines), so it lives beside them all.
import { describeError, endpoints } from '../api';
import { directBotChat, get, upsertChat } from '../store';
import { showToast } from '../toast/toast';

const notOpened = { de: 'Der Chat ließ sich nicht öffnen.', en: 'The chat could not be opened.' };

/** Resolves to the chat id, or null after showing why the chat could not be opened. */
export async function openBotChat(botId: string): Promise<string | null> {
  const existing = directBotChat(get(), botId);
  if (existing) return existing.id;
  try {
    const answer = await endpoints.openBotChatCall(botId);
    const chat = answer?.chat;
    if (!chat || typeof chat.id !== 'string') throw new Error('answer without chat');
    upsertChat(chat);
    return chat.id;
  } catch (error) {
    showToast(describeError(error, notOpened));
    return null;
  }
}
