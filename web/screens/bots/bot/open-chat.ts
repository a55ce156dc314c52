// My direct chat with the bot, made at the service when there is none yet. The chats area
// has the same operation; reaching it from here would tie the two areas in a circle.
import { describeError, endpoints } from '../../../core/api';
import { directBotChat, get, upsertChat } from '../../../core/store';
import { showToast } from '../../../core/toast/toast';

const notOpened = { de: 'Der Chat ließ sich nicht öffnen.', en: 'The chat could not be opened.' };

/** Resolves to the chat id, or null after showing why the chat could not be opened. */
export async function openChatWith(botId: string): Promise<string | null> {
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
