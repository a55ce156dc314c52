// Workspace administration: integrations, vault, team, settings and "more".
import type { Area } from '../../core/registry';
import { lazyScreen } from '../../core/registry';
import { LockIcon, MoreIcon, PlugIcon, TeamIcon } from '../../core/ui/icons';

export const adminArea: Area = {
  name: 'admin',
  routes: [
    {
      name: 'integrations',
      path: '/integrations',
      title: { de: 'Integrationen', en: 'Integrations' },
      screen: lazyScreen(() =>
        import('./integrations/IntegrationsScreen').then((m) => m.IntegrationsScreen),
      ),
      icon: PlugIcon,
      order: 70,
      sidebar: { label: { de: 'Integrationen', en: 'Integrations' } },
      underTab: 'more',
      goto: { label: { de: 'Integrationen', en: 'Integrations' } },
    },
    {
      name: 'vault',
      path: '/vault',
      title: { de: 'Tresor', en: 'Vault' },
      screen: lazyScreen(() => import('./vault/VaultScreen').then((m) => m.VaultScreen)),
      icon: LockIcon,
      order: 80,
      sidebar: { label: { de: 'Tresor', en: 'Vault' } },
      underTab: 'more',
      goto: { label: { de: 'Tresor', en: 'Vault' } },
    },
    {
      name: 'team',
      path: '/team',
      title: { de: 'Team', en: 'Team' },
      screen: lazyScreen(() => import('./team/TeamScreen').then((m) => m.TeamScreen)),
      icon: TeamIcon,
      order: 90,
      sidebar: { label: { de: 'Team', en: 'Team' } },
      underTab: 'more',
      goto: { label: { de: 'Team', en: 'Team' } },
    },
    {
      name: 'settings',
      path: '/settings',
      title: { de: 'Einstellungen', en: 'Settings' },
      screen: lazyScreen(() => import('./settings/SettingsScreen').then((m) => m.SettingsScreen)),
      order: 100,
      underTab: 'more',
      goto: { label: { de: 'Einstellungen', en: 'Settings' } },
    },
    {
      name: 'more',
      path: '/more',
      title: { de: 'Mehr', en: 'More' },
      screen: lazyScreen(() => import('./more/MoreScreen').then((m) => m.MoreScreen)),
      icon: MoreIcon,
      order: 110,
      tab: { label: { de: 'Mehr', en: 'More' }, marker: null },
    },
  ],
  actions: [
    {
      key: 'invite',
      order: 40,
      label: { de: 'Person einladen', en: 'Invite a person' },
      to: '/team?invite=1',
      adminOnly: true,
    },
    {
      key: 'join',
      order: 50,
      label: { de: 'Einladungscode eingeben', en: 'Enter an invite code' },
      to: '/team?join=1',
    },
  ],
};
