import { hasStoredSession, storedLang, storedTheme } from '../prefs/keys';
import { MessageList } from './message-list';
import type { LastingState, WorkspaceState } from './types';

/** The workspace slices as they are before a bootstrap and after every reset. */
export function initialWorkspaceState(): WorkspaceState {
  return {
    workspace: null,
    workspaces: [],
    keys: [],
    spend: null,
    orvexAi: null,
    orvexModels: null,
    me: '',
    people: [],
    bots: [],
    chats: [],
    messages: MessageList.empty,
    calls: [],
    routines: [],
    computers: [],
    invites: [],
    vault: [],
    memories: new Map(),
    followups: new Map(),
    terminal: new Map(),
    browser: new Map(),
  };
}

/** The lasting slices when the front end loads, from what local storage holds. */
export function initialLastingState(): LastingState {
  return {
    theme: storedTheme(),
    lang: storedLang(),
    phase: hasStoredSession() ? 'loading' : 'signed-out',
    link: 'connecting',
    hubWrite: true,
    botsUseHub: false,
    signIn: { step: 'idle' },
    toast: null,
  };
}
