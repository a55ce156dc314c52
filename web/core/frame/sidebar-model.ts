// What the sidebar and the tab bar list: places from the registered areas, the rest
// derived from the store. Pure.
import { AREAS } from '../boot/areas';
import { sidebarLinks, tabEntries, type SidebarLink, type TabEntry } from '../registry';
import type { Bot, Chat, State } from '../store/types';
import { directChats } from './direct-chats';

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

/** The sidebar's navigation links, from the registered areas. */
export const navLinks: readonly SidebarLink[] = sidebarLinks(AREAS);

/** The narrow layout's tabs, from the registered areas. */
export const tabs: readonly TabEntry[] = tabEntries(AREAS);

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
  const withChat = directChats(state.chats, state.me);
  return {
    groups: state.chats.filter((chat) => chat.kind === 'group'),
    direct: state.chats.filter((chat) => chat.kind !== 'group'),
    botsWithoutChat: state.bots.filter((bot) => !withChat.has(bot.id)),
  };
}

export function liveCallCount(state: State): number {
  return state.calls.filter((call) => call.state === 'live').length;
}

export function unreadTotal(state: State): number {
  return state.chats.reduce((sum, chat) => sum + (chat.unread || 0), 0);
}
