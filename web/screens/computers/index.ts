// The computers area. Its screen is not built yet: the route shows its title only.
import type { Area } from '../../core/registry';
import { ComputerIcon } from '../../core/ui/icons';

export const computersArea: Area = {
  name: 'computers',
  routes: [
    {
      name: 'computers',
      path: '/computers',
      title: { de: 'Rechner', en: 'Computers' },
      icon: ComputerIcon,
      order: 60,
      sidebar: { label: { de: 'Rechner', en: 'Computers' } },
      underTab: 'more',
      goto: { label: { de: 'Rechner', en: 'Computers' } },
    },
  ],
};
