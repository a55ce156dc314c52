// The computers area: the computers screen with its live view and connect dialog.
import type { Area } from '../../core/registry';
import { lazyScreen } from '../../core/registry';
import { ComputerIcon } from '../../core/ui/icons';

export const computersArea: Area = {
  name: 'computers',
  routes: [
    {
      name: 'computers',
      path: '/computers',
      title: { de: 'Rechner', en: 'Computers' },
      screen: lazyScreen(() => import('./ComputersScreen').then((m) => m.ComputersScreen)),
      icon: ComputerIcon,
      order: 60,
      sidebar: { label: { de: 'Rechner', en: 'Computers' } },
      underTab: 'more',
      goto: { label: { de: 'Rechner', en: 'Computers' } },
    },
  ],
};

export { ComputerLiveView } from './live-view-slot';
