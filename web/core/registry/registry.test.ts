// The frame's places come from the registry: a route registered once shows up everywhere.
import { describe, expect, it } from 'vitest';
import { AREAS } from '../boot/areas';
import { matchRoute, ROUTES } from '../boot/routes';
import { paletteEntries, type PaletteActions, type PaletteSource } from '../frame/palette-entries';
import { navLinks, tabs } from '../frame/sidebar-model';
import type { Area, ScreenProps } from './types';
import { routeTable, sidebarLinks, tabEntries } from './derive';

const source: PaletteSource = {
  lang: 'en',
  isAdmin: true,
  shownDark: false,
  me: 'p1',
  bots: [],
  chats: [],
  people: [],
  workspaces: [],
  currentWorkspaceId: null,
  botLink: (id) => `/bots/${id}`,
};

function recorder(): PaletteActions & { went: string[] } {
  const went: string[] = [];
  const ignore = () => {};
  return {
    went,
    go: (path) => went.push(path),
    setTheme: ignore,
    setLang: ignore,
    signOut: ignore,
    switchWorkspace: ignore,
  };
}

const Garden = (_props: ScreenProps) => null;

const garden: Area = {
  name: 'garden',
  routes: [
    {
      name: 'garden',
      path: '/garden/:bed',
      title: { de: 'Garten', en: 'Garden' },
      screen: Garden,
      order: 45,
      sidebar: { label: { de: 'Garten', en: 'Garden' } },
      underTab: 'more',
      goto: { label: { de: 'Garten', en: 'Garden' } },
    },
  ],
  actions: [
    { key: 'plant', order: 15, label: { de: 'Pflanzen', en: 'Plant' }, to: '/garden/a?new=1' },
  ],
};

describe('screen registry', () => {
  it('puts a route registered once into the route table, the sidebar, the tab bar and the palette', () => {
    const areas = [...AREAS, garden];

    const match = matchRoute('/garden/b%201', routeTable(areas));
    expect(match.route.screen).toBe(Garden);
    expect(match.params).toEqual({ bed: 'b 1' });

    // Its order places it between the bots and the routines.
    const targets = sidebarLinks(areas).map((link) => link.target);
    expect(targets.slice(2, 5)).toEqual(['/bots', '/garden/:bed', '/routines']);

    const more = tabEntries(areas).find((tab) => tab.target === '/more');
    expect(more?.current('/garden/:bed')).toBe(true);

    const actions = recorder();
    const entries = paletteEntries(source, actions, areas);
    const keys = entries.map((entry) => entry.key);
    expect(keys.slice(0, 3)).toEqual(['new-bot', 'plant', 'new-call']);
    expect(keys).toContain('go:/garden/:bed');
    entries.find((entry) => entry.key === 'plant')?.run();
    expect(actions.went).toEqual(['/garden/a?new=1']);
  });

  it('refuses a route name registered twice', () => {
    expect(() => routeTable([...AREAS, { name: 'again', routes: [AREAS[0].routes[0]] }])).toThrow(
      /"home" is registered twice/,
    );
  });

  it('derives the application frame from the registered areas', () => {
    expect(ROUTES.map((route) => route.path)).toEqual([
      '/',
      '/chat/:id',
      '/chats',
      '/calls',
      '/bots',
      '/bots/new',
      '/bots/:id',
      '/routines',
      '/computers',
      '/integrations',
      '/vault',
      '/team',
      '/settings',
      '/more',
    ]);
    expect(navLinks.map((link) => [link.target, link.label.de, link.badge])).toEqual([
      ['/', 'Braucht dich', 'approvals'],
      ['/calls', 'Anrufe', 'calls'],
      ['/bots', 'Murra', undefined],
      ['/routines', 'Routinen', undefined],
      ['/computers', 'Rechner', undefined],
      ['/integrations', 'Integrationen', undefined],
      ['/vault', 'Tresor', undefined],
      ['/team', 'Team', undefined],
    ]);
    expect(navLinks.every((link) => link.icon)).toBe(true);
    expect(tabs.map((tab) => [tab.target, tab.label.de, tab.marker])).toEqual([
      ['/', 'Start', 'approvals'],
      ['/chats', 'Chats', 'unread'],
      ['/calls', 'Anrufe', 'live'],
      ['/bots', 'Murra', null],
      ['/more', 'Mehr', null],
    ]);
    const actions = recorder();
    const entries = paletteEntries(source, actions);
    expect(entries.filter((e) => e.group === 'actions').map((e) => e.key)).toEqual([
      'new-bot',
      'new-call',
      'new-routine',
      'invite',
      'join',
      'theme',
      'lang',
      'sign-out',
    ]);
    expect(entries.filter((e) => e.group === 'goto').map((e) => e.key)).toEqual(
      [
        '/',
        '/calls',
        '/bots',
        '/routines',
        '/computers',
        '/integrations',
        '/vault',
        '/team',
        '/settings',
      ].map((path) => `go:${path}`),
    );
  });

  it.each([
    ['/', 'Start'],
    ['/chat/c1', 'Chats'],
    ['/chats', 'Chats'],
    ['/calls', 'Anrufe'],
    ['/bots/b1', 'Murra'],
    ['/bots/new', 'Murra'],
    ['/more', 'Mehr'],
    ['/routines', 'Mehr'],
    ['/computers', 'Mehr'],
    ['/integrations', 'Mehr'],
    ['/vault', 'Mehr'],
    ['/team', 'Mehr'],
    ['/settings', 'Mehr'],
  ])('on %s the %s tab is current, and only it', (path, label) => {
    expect(tabs.filter((tab) => tab.current(path)).map((tab) => tab.label.de)).toEqual([label]);
  });
});
