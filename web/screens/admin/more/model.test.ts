import { describe, expect, it } from 'vitest';
import { get } from '../../../core/store';
import type { Computer, Routine, State, VaultEntry } from '../../../core/store/types';
import { testPerson, testWorkspace } from '../../../core/testing/fixtures';
import { initialOf, moreLinks, showsWorkspaceList } from './model';

const vault = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ id: `v${i}` }) as unknown as VaultEntry);
const people = (n: number) => Array.from({ length: n }, (_, i) => testPerson(`p${i}`, `P ${i}`));
const routine = (enabled: boolean) => ({ id: `r${Math.random()}`, enabled }) as unknown as Routine;
const computer = (status: string) => ({ id: `c${Math.random()}`, status }) as unknown as Computer;

function state(extra: Partial<State>): State {
  return { ...get(), ...testWorkspace('p0', extra) } as State;
}

function hints(s: State, lang: 'de' | 'en') {
  return Object.fromEntries(moreLinks(s).map((link) => [link.key, link.hint[lang]]));
}

describe('the More links', () => {
  it.each([
    [0, 0, '0 Einträge', '0 entries', '0 Menschen', '0 people'],
    [1, 1, '1 Eintrag', '1 entry', '1 Mensch', '1 person'],
    [2, 3, '2 Einträge', '2 entries', '3 Menschen', '3 people'],
  ])('%i vault entries and %i people', (v, p, vaultDe, vaultEn, teamDe, teamEn) => {
    const s = state({ vault: vault(v), people: people(p) });
    expect(hints(s, 'de')).toMatchObject({ vault: vaultDe, team: teamDe });
    expect(hints(s, 'en')).toMatchObject({ vault: vaultEn, team: teamEn });
  });

  it('counts enabled routines and online computers, in their order', () => {
    const s = state({
      routines: [routine(true), routine(false), routine(true)],
      computers: [computer('online'), computer('offline'), computer('busy')],
    });
    expect(moreLinks(s).map((l) => [l.path, l.label.de, l.hint.de])).toEqual([
      ['/routines', 'Routinen', '2 aktiv'],
      ['/computers', 'Rechner', '1 online'],
      ['/integrations', 'Integrationen', 'Dienste aus Orvex'],
      ['/vault', 'Tresor', '0 Einträge'],
      ['/team', 'Team', '0 Menschen'],
      ['/settings', 'Einstellungen', 'Workspace, KI-Schlüssel und Kosten, Konto'],
    ]);
  });

  it('shows the workspace list only with more than one workspace', () => {
    const one = [{ id: 'w1', name: 'Solo', role: 'owner' as const }];
    expect(showsWorkspaceList(state({ workspaces: one }))).toBe(false);
    expect(
      showsWorkspaceList(
        state({ workspaces: [...one, { id: 'w2', name: 'Duo', role: 'member' }] }),
      ),
    ).toBe(true);
    expect(initialOf(' ärzte')).toBe('Ä');
    expect(initialOf('  ')).toBe('·');
  });
});
