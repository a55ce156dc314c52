// Creating and changing group chats at the service. Creations wait for the
// service's answer; the chat enters the store from that answer.
import { describeError, endpoints } from '../../core/api';
import { removeChat, upsertChat, type ServiceChat } from '../../core/store';
import { showToast } from '../../core/toast/toast';

function chatOf(answer: { chat?: ServiceChat } | null): ServiceChat {
  const chat = answer?.chat;
  if (!chat || typeof chat.id !== 'string') throw new Error('answer without chat');
  return chat;
}

/** Resolves to the new group's id, or null after a toast. An empty topic is left out. */
export async function createGroup(
  title: string,
  bots: string[],
  topic: string,
): Promise<string | null> {
  try {
    const chat = chatOf(await endpoints.createChat({ title, bots, topic: topic || undefined }));
    upsertChat(chat);
    return chat.id;
  } catch (error) {
    showToast(
      describeError(error, {
        de: 'Die Gruppe wurde nicht angelegt.',
        en: 'The group was not created.',
      }),
    );
    return null;
  }
}

/** Sends all three fields (an emptied topic as ""); resolves to whether it was saved. */
export async function updateGroup(
  chatId: string,
  fields: { title: string; topic: string; bots: string[] },
): Promise<boolean> {
  try {
    const chat = chatOf(
      await endpoints.patchChat(chatId, {
        title: fields.title,
        topic: fields.topic,
        bots: fields.bots,
      }),
    );
    upsertChat(chat);
    return true;
  } catch (error) {
    showToast(describeError(error, { de: 'Nicht gespeichert.', en: 'Not saved.' }));
    return false;
  }
}

/** Deletes a group for everyone; resolves to whether it is gone. */
export async function deleteGroup(chatId: string): Promise<boolean> {
  try {
    await endpoints.deleteChat(chatId);
    removeChat(chatId);
    showToast({ de: 'Gruppe gelöscht.', en: 'Group deleted.' });
    return true;
  } catch (error) {
    showToast(
      describeError(error, {
        de: 'Die Gruppe wurde nicht gelöscht.',
        en: 'The group was not deleted.',
      }),
    );
    return false;
  }
}
