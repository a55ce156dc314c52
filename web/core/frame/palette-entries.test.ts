import { describe, expect, it, vi } from 'vitest';
import {
  filterEntries,
  groupTitles,
  paletteEntries,
  type PaletteActions,
  type PaletteSource,
} from './palette-entries';

function source(overrides: Partial<PaletteSource> = {}): PaletteSource {
  return {
    lang: 'de',
    isAdmin: false,
    shownDark: true,
    me: 'p_me',
    bots: [{ id: 'b1', name: 'Max', role: { de: 'Entwicklung', en: 'Engineering' } }],
    chats: [
      { id: 'c1', kind: 'bot', title: { de: 'Max', en: 'Max' }, members: ['b1', 'p_me'] },
      { id: 'c2', kind: 'group', title: { de: 'Launch', en: 'Launch' }, members: ['b1'] },
    ],
    people: [{ id: 'p_me' }],
    workspaces: [
      { id: 'w1', name: 'Acme' },
      { id: 'w2', name: 'Side project' },
    ],
    currentWorkspaceId: 'w1',
    botLink: (id) => `/bots/${id}`,
    ...overrides,
  };
}

function actions(): PaletteActions & { log: string[] } {
  const log: string[] = [];
  return {
    log,
    go: (path) => log.push(`go ${path}`),
    setTheme: (theme) => log.push(`theme ${theme}`),
    setLang: (lang) => log.push(`lang ${lang}`),
    signOut: () => log.push('signOut'),
    switchWorkspace: (id) => log.push(`switch ${id}`),
  };
}

describe('palette entries', () => {
  it('typing rou in German leaves the routine action and the routines target under two headings', () => {
    const entries = filterEntries(paletteEntries(source(), actions()), ' Rou ', 'de');
    expect(entries.map((entry) => [groupTitles[entry.group].de, entry.label.de])).toEqual([
      ['Aktionen', 'Routine anlegen'],
      ['Gehe zu', 'Routinen'],
    ]);
  });

  it('matches the hint too and leaves out the current workspace and bot chats', () => {
    const entries = paletteEntries(source(), actions());
    expect(filterEntries(entries, 'wechseln', 'de').map((e) => e.label.de)).toEqual([
      'Side project',
    ]);
    expect(filterEntries(entries, 'engineering', 'en').map((e) => e.key)).toEqual(['bot:b1']);
    expect(entries.filter((e) => e.group === 'chats').map((e) => e.key)).toEqual(['chat:c2']);
  });

  it('offers the invite only to admins and the other language in its own words', () => {
    const member = paletteEntries(source(), actions()).map((e) => e.label.en);
    expect(member).not.toContain('Invite a person');
    expect(member).toContain('Switch to English');
    const admin = paletteEntries(source({ isAdmin: true, lang: 'en' }), actions());
    const labels = admin.map((e) => e.label.en);
    expect(labels).toContain('Invite a person');
    expect(admin.find((e) => e.key === 'lang')?.label).toEqual({
      de: 'Auf Deutsch umschalten',
      en: 'Auf Deutsch umschalten',
    });
  });

  it('runs the effect of each kind of entry', () => {
    const a = actions();
    const entries = paletteEntries(source({ shownDark: true }), a);
    for (const key of ['theme', 'lang', 'bot:b1', 'chat:c2', 'ws:w2', 'go:/vault', 'sign-out']) {
      entries.find((entry) => entry.key === key)?.run();
    }
    expect(a.log).toEqual([
      'theme light',
      'lang en',
      'go /bots/b1',
      'go /chat/c2',
      'switch w2',
      'go /vault',
      'signOut',
    ]);
    const light = actions();
    paletteEntries(source({ shownDark: false }), light)
      .find((entry) => entry.key === 'theme')
      ?.run();
    expect(light.log).toEqual(['theme dark']);
  });

  it('keeps every entry for a blank query', () => {
    const go = vi.fn();
    const entries = paletteEntries(source(), { ...actions(), go });
    expect(filterEntries(entries, '   ', 'de')).toHaveLength(entries.length);
  });
});
