// The command palette's entries and their filtering. Pure: the palette view
// hands in what it read from the store and the actions to run.
import { AREAS } from '../boot/areas';
import { gotoTargets, paletteActions, type Area } from '../registry';

export interface Text {
  de: string;
  en: string;
}
type Lang = 'de' | 'en';

export type PaletteGroup = 'actions' | 'bots' | 'chats' | 'workspaces' | 'goto';

export const groupTitles: Record<PaletteGroup, Text> = {
  actions: { de: 'Aktionen', en: 'Actions' },
  bots: { de: 'Bots', en: 'Bots' },
  chats: { de: 'Chats', en: 'Chats' },
  workspaces: { de: 'Workspaces', en: 'Workspaces' },
  goto: { de: 'Gehe zu', en: 'Go to' },
};

/** What an entry shows in front of its label. */
export type PaletteIcon =
  | { kind: 'action' }
  | { kind: 'bot'; botId: string }
  | { kind: 'group' }
  | { kind: 'person'; personId: string }
  | { kind: 'workspace' }
  | { kind: 'goto' };

export interface PaletteEntry {
  key: string;
  group: PaletteGroup;
  label: Text;
  hint: Text | null;
  icon: PaletteIcon;
  run: () => void;
}

export interface PaletteSource {
  lang: Lang;
  isAdmin: boolean;
  /** Whether the page is shown dark right now (the theme may be "system"). */
  shownDark: boolean;
  me: string;
  bots: readonly { id: string; name: string; role?: Text | null }[];
  chats: readonly { id: string; kind: string; title: Text; members: readonly string[] }[];
  people: readonly { id: string }[];
  workspaces: readonly { id: string; name: string }[];
  currentWorkspaceId: string | null;
  botLink: (botId: string) => string;
}

export interface PaletteActions {
  go: (path: string) => void;
  setTheme: (theme: 'light' | 'dark') => void;
  setLang: (lang: Lang) => void;
  signOut: () => void;
  switchWorkspace: (id: string) => void;
}

const same = (text: string): Text => ({ de: text, en: text });

/** The palette's entries; places and area actions come from the registered areas. */
export function paletteEntries(
  source: PaletteSource,
  actions: PaletteActions,
  areas: readonly Area[] = AREAS,
): PaletteEntry[] {
  const entries: PaletteEntry[] = [];
  const action = (key: string, label: Text, run: () => void) =>
    entries.push({ key, group: 'actions', label, hint: null, icon: { kind: 'action' }, run });

  for (const entry of paletteActions(areas)) {
    if (entry.adminOnly && !source.isAdmin) continue;
    action(entry.key, entry.label, () => actions.go(entry.to));
  }
  action('theme', { de: 'Hell oder dunkel umschalten', en: 'Toggle light or dark' }, () =>
    actions.setTheme(source.shownDark ? 'light' : 'dark'),
  );
  const otherLang: Lang = source.lang === 'de' ? 'en' : 'de';
  action('lang', same(source.lang === 'de' ? 'Switch to English' : 'Auf Deutsch umschalten'), () =>
    actions.setLang(otherLang),
  );
  action('sign-out', { de: 'Abmelden', en: 'Sign out' }, () => actions.signOut());

  for (const bot of source.bots) {
    entries.push({
      key: `bot:${bot.id}`,
      group: 'bots',
      label: same(bot.name),
      hint: bot.role && (bot.role.de || bot.role.en) ? bot.role : null,
      icon: { kind: 'bot', botId: bot.id },
      run: () => actions.go(source.botLink(bot.id)),
    });
  }

  for (const chat of source.chats) {
    if (chat.kind === 'bot') continue;
    const other = chat.members.find((id) => id !== source.me);
    const icon: PaletteIcon =
      chat.kind === 'group'
        ? { kind: 'group' }
        : other && source.people.some((person) => person.id === other)
          ? { kind: 'person', personId: other }
          : { kind: 'group' };
    entries.push({
      key: `chat:${chat.id}`,
      group: 'chats',
      label: chat.title,
      hint: null,
      icon,
      run: () => actions.go(`/chat/${encodeURIComponent(chat.id)}`),
    });
  }

  for (const workspace of source.workspaces) {
    if (workspace.id === source.currentWorkspaceId) continue;
    entries.push({
      key: `ws:${workspace.id}`,
      group: 'workspaces',
      label: same(workspace.name),
      hint: { de: 'Wechseln', en: 'Switch' },
      icon: { kind: 'workspace' },
      run: () => actions.switchWorkspace(workspace.id),
    });
  }

  for (const target of gotoTargets(areas)) {
    entries.push({
      key: `go:${target.path}`,
      group: 'goto',
      label: target.label,
      hint: null,
      icon: { kind: 'goto' },
      run: () => actions.go(target.path),
    });
  }
  return entries;
}

/** An entry stays when "label hint" (translated, lower case) contains the trimmed query. */
export function filterEntries(entries: PaletteEntry[], query: string, lang: Lang): PaletteEntry[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return entries;
  return entries.filter((entry) => {
    const haystack = `${entry.label[lang]} ${entry.hint ? entry.hint[lang] : ''}`.toLowerCase();
    return haystack.includes(needle);
  });
}

export const paletteTexts = {
  dialog: { de: 'Suchen oder Befehl', en: 'Search or command' },
  placeholder: { de: 'Bot, Chat oder Aktion suchen', en: 'Search a bot, chat or action' },
  nothing: {
    de: 'Nichts gefunden. Versuch einen Bot-Namen.',
    en: 'Nothing found. Try a bot name.',
  },
} satisfies Record<string, Text>;
