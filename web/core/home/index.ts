// Home at "/": the first screen after start, so it is part of the first script.
import type { Area } from '../registry';
import { HomeIcon, InboxIcon } from '../ui/icons';
import { HomeScreen } from './HomeScreen';

export const homeArea: Area = {
  name: 'home',
  routes: [
    {
      name: 'home',
      path: '/',
      title: { de: 'Deine Murra', en: 'Your murra' },
      icon: InboxIcon,
      screen: HomeScreen,
      order: 10,
      sidebar: { label: { de: 'Braucht dich', en: 'Needs you' }, badge: 'approvals' },
      tab: { label: { de: 'Start', en: 'Home' }, icon: HomeIcon, marker: 'approvals' },
      goto: { label: { de: 'Braucht dich', en: 'Needs you' } },
    },
  ],
};
