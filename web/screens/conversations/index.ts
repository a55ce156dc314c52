// The conversations area: the chat screen, the chats list and calls. Other parts of the
// application use this area only through what this file exports.
import type { Area } from '../../core/registry';
import { lazyScreen } from '../../core/registry';
import { ChatsIcon, PhoneIcon } from '../../core/ui/icons';

export const conversationsArea: Area = {
  name: 'conversations',
  routes: [
    {
      name: 'chat',
      path: '/chat/:id',
      title: { de: 'Chat', en: 'Chat' },
      screen: lazyScreen(() => import('./ChatScreen').then((m) => m.ChatScreen)),
    },
    {
      name: 'chats',
      path: '/chats',
      title: { de: 'Chats', en: 'Chats' },
      icon: ChatsIcon,
      screen: lazyScreen(() => import('./ChatsScreen').then((m) => m.ChatsScreen)),
      order: 20,
      // "/chat/…" and "/chats" both belong to the chats tab.
      tab: { label: { de: 'Chats', en: 'Chats' }, marker: 'unread', prefix: '/chat' },
    },
    {
      name: 'calls',
      path: '/calls',
      title: { de: 'Anrufe', en: 'Calls' },
      icon: PhoneIcon,
      screen: lazyScreen(() => import('./CallsScreen').then((m) => m.CallsScreen)),
      order: 30,
      sidebar: { label: { de: 'Anrufe', en: 'Calls' }, badge: 'calls' },
      tab: { label: { de: 'Anrufe', en: 'Calls' }, marker: 'live' },
      goto: { label: { de: 'Anrufe', en: 'Calls' } },
    },
  ],
  actions: [
    {
      key: 'new-call',
      order: 20,
      label: { de: 'Anruf beauftragen', en: 'Assign a call' },
      to: '/calls?new=1',
    },
  ],
};

export { ApprovalCard } from './ApprovalCard';
export { GroupSheet } from './group-sheet';
export { DeleteGroupDialog } from './DeleteGroupDialog';
export { deleteGroup } from './groups';
export { mayDeleteGroup } from './chats-model';
export { openBotChat } from '../../core/actions/open-bot-chat';
