// The confirmation before a group is deleted for everyone; the members pane opens it for
// those who may delete the group (`mayDeleteGroup`).
import { navigate } from '../../core/frame/nav';
import type { Chat } from '../../core/store';
import { useTranslate } from '../../core/text';
import { ConfirmDialog } from '../../core/ui';
import { deleteGroup } from './groups';

export const deleteGroupTexts = {
  title: (chat: Chat) => ({
    de: `„${chat.title.de}“ löschen?`,
    en: `Delete "${chat.title.en}"?`,
  }),
  body: {
    de: 'Alle Nachrichten der Gruppe und ihre Routinen werden für alle im Workspace gelöscht. Das lässt sich nicht rückgängig machen.',
    en: 'All messages of the group and its routines are deleted for everyone in the workspace. This cannot be undone.',
  },
  confirm: { de: 'Gruppe löschen', en: 'Delete group' },
};

export function DeleteGroupDialog(props: {
  chat: Chat | null;
  open: boolean;
  onClose: () => void;
}) {
  const { chat, open, onClose } = props;
  const t = useTranslate();
  if (!chat) return null;
  return (
    <ConfirmDialog
      open={open}
      title={t(deleteGroupTexts.title(chat))}
      body={t(deleteGroupTexts.body)}
      confirmLabel={t(deleteGroupTexts.confirm)}
      destructive
      onConfirm={() => {
        void deleteGroup(chat.id).then((done) => {
          if (done) navigate('/');
        });
      }}
      onClose={onClose}
    />
  );
}
