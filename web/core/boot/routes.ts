// The route table: the location path decides the screen, first match wins.
import type { Bilingual } from '../text/bilingual';

export type RouteName =
  | 'home'
  | 'chat'
  | 'chats'
  | 'calls'
  | 'routines'
  | 'computers'
  | 'integrations'
  | 'vault'
  | 'bots'
  | 'newBot'
  | 'bot'
  | 'team'
  | 'settings'
  | 'more';

export interface Route {
  name: RouteName;
  pattern: string;
  /** The screen's title, shown by a screen that is not built yet. */
  title: Bilingual;
}

export const ROUTES: readonly Route[] = [
  { name: 'home', pattern: '/', title: { de: 'Deine Murra', en: 'Your murra' } },
  { name: 'chat', pattern: '/chat/:id', title: { de: 'Chat', en: 'Chat' } },
  { name: 'chats', pattern: '/chats', title: { de: 'Chats', en: 'Chats' } },
  { name: 'calls', pattern: '/calls', title: { de: 'Anrufe', en: 'Calls' } },
  { name: 'routines', pattern: '/routines', title: { de: 'Routinen', en: 'Routines' } },
  { name: 'computers', pattern: '/computers', title: { de: 'Rechner', en: 'Computers' } },
  {
    name: 'integrations',
    pattern: '/integrations',
    title: { de: 'Integrationen', en: 'Integrations' },
  },
  { name: 'vault', pattern: '/vault', title: { de: 'Tresor', en: 'Vault' } },
  { name: 'bots', pattern: '/bots', title: { de: 'Murra', en: 'Murra' } },
  { name: 'newBot', pattern: '/bots/new', title: { de: 'Neuer Bot', en: 'New bot' } },
  { name: 'bot', pattern: '/bots/:id', title: { de: 'Bot', en: 'Bot' } },
  { name: 'team', pattern: '/team', title: { de: 'Team', en: 'Team' } },
  { name: 'settings', pattern: '/settings', title: { de: 'Einstellungen', en: 'Settings' } },
  { name: 'more', pattern: '/more', title: { de: 'Mehr', en: 'More' } },
];

export interface RouteMatch {
  route: Route;
  /** Path parameters, decoded (`id` for the chat and bot screens). */
  params: Record<string, string>;
}

function matchPattern(pattern: string, path: string): Record<string, string> | null {
  const want = pattern.split('/');
  const have = path.split('/');
  if (want.length !== have.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < want.length; i += 1) {
    if (want[i].startsWith(':')) {
      if (!have[i]) return null;
      try {
        params[want[i].slice(1)] = decodeURIComponent(have[i]);
      } catch {
        return null;
      }
    } else if (want[i] !== have[i]) return null;
  }
  return params;
}

/** The route for a location path; any unknown path shows home. */
export function matchRoute(path: string): RouteMatch {
  for (const route of ROUTES) {
    const params = matchPattern(route.pattern, path);
    if (params) return { route, params };
  }
  return { route: ROUTES[0], params: {} };
}
