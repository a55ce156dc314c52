// What the More screen lists, computed from the store. Pure.
import type { State } from '../../../core/store/types';
import type { Bilingual } from '../../../core/text';

export type MoreLinkKey = 'routines' | 'computers' | 'integrations' | 'vault' | 'team' | 'settings';

export interface MoreLink {
  readonly key: MoreLinkKey;
  readonly path: string;
  readonly label: Bilingual;
  readonly hint: Bilingual;
}

const counted = (n: number, one: Bilingual, many: Bilingual): Bilingual => {
  const word = n === 1 ? one : many;
  return { de: `${n} ${word.de}`, en: `${n} ${word.en}` };
};

/** The six places of the More screen with their live hints. */
export function moreLinks(state: State): MoreLink[] {
  const active = state.routines.filter((r) => r.enabled).length;
  const online = state.computers.filter((c) => c.status === 'online').length;
  return [
    {
      key: 'routines',
      path: '/routines',
      label: { de: 'Routinen', en: 'Routines' },
      hint: { de: `${active} aktiv`, en: `${active} active` },
    },
    {
      key: 'computers',
      path: '/computers',
      label: { de: 'Rechner', en: 'Computers' },
      hint: { de: `${online} online`, en: `${online} online` },
    },
    {
      key: 'integrations',
      path: '/integrations',
      label: { de: 'Integrationen', en: 'Integrations' },
      hint: { de: 'Dienste aus Orvex', en: 'Services from Orvex' },
    },
    {
      key: 'vault',
      path: '/vault',
      label: { de: 'Tresor', en: 'Vault' },
      hint: counted(
        state.vault.length,
        { de: 'Eintrag', en: 'entry' },
        { de: 'Einträge', en: 'entries' },
      ),
    },
    {
      key: 'team',
      path: '/team',
      label: { de: 'Team', en: 'Team' },
      hint: counted(
        state.people.length,
        { de: 'Mensch', en: 'person' },
        { de: 'Menschen', en: 'people' },
      ),
    },
    {
      key: 'settings',
      path: '/settings',
      label: { de: 'Einstellungen', en: 'Settings' },
      hint: {
        de: 'Workspace, KI-Schlüssel und Kosten, Konto',
        en: 'Workspace, AI keys and spend, account',
      },
    },
  ];
}

/** The workspace list shows only for a person in more than one workspace. */
export function showsWorkspaceList(state: State): boolean {
  return state.workspaces.length > 1;
}

/** A workspace's first letter in capitals, a middle dot for an empty name. */
export function initialOf(name: string): string {
  const first = Array.from(name.trim())[0];
  return first ? first.toLocaleUpperCase() : '·';
}
