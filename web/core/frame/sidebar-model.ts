// What the sidebar and the tab bar list, derived from the store. Pure.
import { directBotChat } from '../store/selectors';
import type { Bot, Chat, State } from '../store/types';

export interface Text {
  de: string;
  en: string;
}

/** "3 Menschen, 2 Bots" under the workspace name. */
export function workspaceCounts(people: number, bots: number): Text {
  return {
    de: `${people} ${people === 1 ? 'Mensch' : 'Menschen'}, ${bots} ${bots === 1 ? 'Bot' : 'Bots'}`,
    en: `${people} ${people === 1 ? 'person' : 'people'}, ${bots} ${bots === 1 ? 'bot' : 'bots'}`,
  };
}

/** The workspace's first letter in capitals, a middle dot for an empty name. */
export function workspaceInitial(name: string): string {
  const first = Array.from(name.trim())[0];
  return first ? first.toLocaleUpperCase() : '·';
}

export function shortcutHint(platform: string): string {
  return /Mac|iPhone|iPad/.test(platform) ? '⌘K' : 'Ctrl K';
}

/** A link is current when the path is its target or lies below it; "/" only when equal. */
export function isCurrent(path: string, target: string): boolean {
  if (target === '/') return path === '/';
  return path === target || path.startsWith(`${target}/`);
}

export const navLinks: { label: Text; target: string; badge?: 'approvals' | 'calls' }[] = [
  { label: { de: 'Braucht dich', en: 'Needs you' }, target: '/', badge: 'approvals' },
  { label: { de: 'Anrufe', en: 'Calls' }, target: '/calls', badge: 'calls' },
  { label: { de: 'Murra', en: 'Murra' }, target: '/bots' },
  { label: { de: 'Routinen', en: 'Routines' }, target: '/routines' },
  { label: { de: 'Rechner', en: 'Computers' }, target: '/computers' },
  { label: { de: 'Integrationen', en: 'Integrations' }, target: '/integrations' },
  { label: { de: 'Tresor', en: 'Vault' }, target: '/vault' },
  { label: { de: 'Team', en: 'Team' }, target: '/team' },
];

export type TabMarker = 'approvals' | 'unread' | 'live' | null;

export const tabs: {
  label: Text;
  target: string;
  current: (path: string) => boolean;
  marker: TabMarker;
}[] = [
  {
    label: { de: 'Start', en: 'Home' },
    target: '/',
    current: (p) => p === '/',
    marker: 'approvals',
  },
  {
    label: { de: 'Chats', en: 'Chats' },
    target: '/chats',
    current: (p) => p.startsWith('/chat'),
    marker: 'unread',
  },
  {
    label: { de: 'Anrufe', en: 'Calls' },
    target: '/calls',
    current: (p) => p.startsWith('/calls'),
    marker: 'live',
  },
  {
    label: { de: 'Murra', en: 'Murra' },
    target: '/bots',
    current: (p) => p.startsWith('/bots'),
    marker: null,
  },
  {
    label: { de: 'Mehr', en: 'More' },
    target: '/more',
    current: (p) =>
      ['/more', '/routines', '/computers', '/integrations', '/vault', '/team', '/settings'].some(
        (prefix) => p.startsWith(prefix),
      ),
    marker: null,
  },
];

export const PINNED_MAX = 4;

export function pinnedBots(bots: readonly Bot[]): Bot[] {
  return bots.filter((bot) => bot.pinned).slice(0, PINNED_MAX);
}

export interface SidebarChats {
  groups: Chat[];
  direct: Chat[];
  /** Bots with no direct chat with me yet: shown as buttons that open one. */
  botsWithoutChat: Bot[];
}

export function sidebarChats(state: State): SidebarChats {
  return {
    groups: state.chats.filter((chat) => chat.kind === 'group'),
    direct: state.chats.filter((chat) => chat.kind !== 'group'),
    botsWithoutChat: state.bots.filter((bot) => !directBotChat(state, bot.id)),
  };
}

export function liveCallCount(state: State): number {
  return state.calls.filter((call) => call.state === 'live').length;
}

export function unreadTotal(state: State): number {
  return state.chats.reduce((sum, chat) => sum + (chat.unread || 0), 0);
}
