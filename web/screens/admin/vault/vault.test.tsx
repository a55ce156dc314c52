import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { storeWorkspaceId } from '../../../core/api';
import { resetWorkspace } from '../../../core/boot/workspace';
import { get, update } from '../../../core/store';
import type { Bot, VaultEntry } from '../../../core/store/types';
import { jsonAnswer, testBot, testPerson, testWorkspace } from '../../../core/testing/fixtures';
import { clearToast } from '../../../core/toast/toast';
import { deleteEntry } from './actions';
import { initialBotIds, nameError, normalizeName, rowParts, valueError } from './rules';
import { vaultTexts } from './texts';
import { VaultScreen } from './VaultScreen';

const bot = (id: string, name: string, extra = {}): Bot => ({
  ...testBot(id, name, extra),
  statusText: { de: '', en: '' },
});
const kim = bot('b1', 'Kim', { computerId: 'c1' });
const ray = bot('b2', 'Ray');
const olga = testPerson('p1', 'Olga Owner', 'owner');
const mia = testPerson('p2', 'Mia Member', 'member');

function entry(id: string, name: string, extra: Partial<VaultEntry> = {}): VaultEntry {
  return { id, name, note: '', ask: true, botIds: [], createdBy: 'p1', lastUsedAt: null, ...extra };
}

function seed(me: string, role: 'owner' | 'member', vault: VaultEntry[], bots = [kim, ray]) {
  update(() => ({
    ...testWorkspace(me, {
      phase: 'ready',
      workspace: { id: 'ws1', name: 'Studio', role },
      people: [olga, mia],
      bots,
      computers: [{ id: 'c1', name: 'Werkbank' } as never],
      vault,
    }),
    lang: 'en' as const,
  }));
}

/** fetch answers in order; every request is recorded with its body. */
function answers(...replies: Response[]) {
  const seen: { method: string; path: string; body: unknown }[] = [];
  vi.spyOn(globalThis, 'fetch').mockImplementation(async (input, init) => {
    seen.push({
      method: init?.method ?? 'GET',
      path: new URL(String(input)).pathname,
      body: init?.body ? JSON.parse(String(init.body)) : undefined,
    });
    return replies.shift() ?? new Promise<Response>(() => {});
  });
  return seen;
}

beforeEach(() => {
  localStorage.setItem('murra.session', 'mst_test');
  storeWorkspaceId('ws1');
});
afterEach(() => {
  cleanup();
  clearToast();
  vi.restoreAllMocks();
  resetWorkspace('signed-out');
  localStorage.clear();
  update(() => ({ lang: 'de' }));
});

describe('vault rules', () => {
  it.each([
    ['github-token.read only', 'GITHUB_TOKEN_READ_ONLY'],
    ['a--b  c..d', 'A_B_C_D'],
    ['tök€n!', 'TKN'],
    ['x'.repeat(65), 'X'.repeat(64)],
  ])('normalises %j to %j', (typed, name) => expect(normalizeName(typed)).toBe(name));

  it.each([
    ['', vaultTexts.nameEmpty],
    ['A', vaultTexts.nameFormat],
    ['1TOKEN', vaultTexts.nameFormat],
    ['_TOKEN', vaultTexts.nameFormat],
    ['PATH', vaultTexts.nameReserved],
    ['MURRA_KEY', vaultTexts.nameReserved],
    ['TAKEN', vaultTexts.nameTaken],
    ['GITHUB_TOKEN', null],
  ])('the name %j has the error %j', (name, error) =>
    expect(nameError(name, 'TAKEN')).toEqual(error),
  );

  it('refuses a value of 3 characters, and an empty one only for a new entry', () => {
    expect(valueError('abc', true)).toEqual(vaultTexts.valueShort);
    expect(valueError('abcd', true)).toBeNull();
    expect(valueError('', true)).toEqual(vaultTexts.valueEmpty);
    expect(valueError('', false)).toBeNull();
  });

  it('starts a new entry with the only bot allowed, with two bots with none', () => {
    expect(initialBotIds(null, [kim])).toEqual(['b1']);
    expect(initialBotIds(null, [kim, ray])).toEqual([]);
  });

  it('writes the row parts for asking, last use and the creator', () => {
    const now = new Date('2026-12-16T12:00:00Z');
    const used = '2026-12-16T11:50:00Z';
    const en = (e: VaultEntry, me: string) =>
      rowParts(e, me, [olga, mia], [kim], now).map((p) => p.en);
    expect(en(entry('v1', 'A_B', { lastUsedAt: used, lastUsedBy: 'b1' }), 'p1')).toEqual([
      'asks you before every use',
      'last used by Kim 10 minutes ago',
    ]);
    expect(
      en(entry('v1', 'A_B', { ask: false, lastUsedAt: used, lastUsedBy: 'gone' }), 'p2'),
    ).toEqual(['without asking', 'last used 10 minutes ago', 'added by Olga']);
    const de = rowParts(entry('v1', 'A_B', { createdBy: 'p9' }), 'p2', [olga], [], now).map(
      (p) => p.de,
    );
    expect(de).toEqual([
      'fragt die Person, die ihn angelegt hat vor jeder Nutzung',
      'noch nie genutzt',
    ]);
  });
});

describe('the vault screen', () => {
  it('creates an entry with the normalised name and shows a taken name at the field', async () => {
    seed('p1', 'owner', []);
    const seen = answers(
      jsonAnswer({ error: 'name_taken' }, 409),
      jsonAnswer({ entry: entry('v9', 'GH_TOKEN_2', { botIds: [] }) }, 201),
    );
    render(<VaultScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'Add a first entry' }));
    const name = screen.getByPlaceholderText('GITHUB_TOKEN') as HTMLInputElement;
    fireEvent.input(name, { target: { value: 'gh-token' } });
    expect(name.value).toBe('GH_TOKEN');
    const value = screen.getByPlaceholderText('Paste the token') as HTMLInputElement;
    expect(value.type).toBe('password');
    expect(value.autocomplete).toBe('new-password');
    fireEvent.input(value, { target: { value: 'abc' } });
    fireEvent.click(screen.getByRole('button', { name: 'Put in the vault' }));
    expect(await screen.findByText(vaultTexts.valueShort.en)).toBeTruthy();
    expect(seen).toHaveLength(0);

    fireEvent.input(value, { target: { value: 'ghp_secret' } });
    fireEvent.click(screen.getByRole('button', { name: 'Put in the vault' }));
    expect(await screen.findByText(vaultTexts.nameTaken.en)).toBeTruthy();
    expect(seen[0]).toMatchObject({
      method: 'POST',
      path: '/api/vault',
      body: { name: 'GH_TOKEN', value: 'ghp_secret', note: '', ask: true, botIds: [] },
    });
    fireEvent.input(name, { target: { value: 'gh-token-2' } });
    expect(screen.queryByText(vaultTexts.nameTaken.en)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Put in the vault' }));
    await waitFor(() => expect(get().vault.map((e) => e.name)).toEqual(['GH_TOKEN_2']));
    expect(seen[1].body).toMatchObject({ name: 'GH_TOKEN_2' });
    expect(get().toast?.text.en).toBe('GH_TOKEN_2 is in the vault.');
    expect(screen.queryByPlaceholderText('Paste the token')).toBeNull();
    expect(JSON.stringify(get())).not.toContain('ghp_secret');
  });

  it('names the 100-entry limit in the toast of the 101st entry', async () => {
    seed('p1', 'owner', [entry('v1', 'ONE')]);
    answers(jsonAnswer({ error: 'limit_reached' }, 409));
    render(<VaultScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'New entry' }));
    fireEvent.input(screen.getByPlaceholderText('GITHUB_TOKEN'), { target: { value: 'TWO' } });
    fireEvent.input(screen.getByPlaceholderText('Paste the token'), { target: { value: 'abcd' } });
    fireEvent.click(screen.getByRole('button', { name: 'Put in the vault' }));
    await waitFor(() =>
      expect(get().toast?.text.de).toBe(
        'Der Eintrag wurde nicht gespeichert. Ein Workspace hat höchstens 100 Einträge im Tresor.',
      ),
    );
  });

  it('edits without sending a value when none is typed', async () => {
    seed('p1', 'owner', [entry('v1', 'ONE', { botIds: ['b1'], note: 'old' })]);
    const seen = answers(jsonAnswer({ entry: entry('v1', 'ONE', { note: 'new' }) }));
    render(<VaultScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'ONE: more' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Edit' }));
    fireEvent.input(screen.getByDisplayValue('old'), { target: { value: ' new ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(seen).toHaveLength(1));
    expect(seen[0]).toEqual({
      method: 'PATCH',
      path: '/api/vault/v1',
      body: { note: 'new', ask: true, botIds: ['b1'] },
    });
  });

  it('shows a member no menu on another person’s entry, but on their own', () => {
    seed('p2', 'member', [entry('v1', 'OLGAS'), entry('v2', 'MIAS', { createdBy: 'p2' })]);
    render(<VaultScreen />);
    expect(screen.queryByRole('button', { name: 'OLGAS: more' })).toBeNull();
    expect(screen.getByRole('button', { name: 'MIAS: more' })).toBeTruthy();
  });

  it('puts a refused deletion back', async () => {
    seed('p1', 'owner', [entry('v1', 'ONE'), entry('v2', 'TWO')]);
    answers(jsonAnswer({ error: 'forbidden' }, 403));
    const done = deleteEntry('v1');
    expect(get().vault.map((e) => e.id)).toEqual(['v2']);
    await done;
    expect(get().vault.map((e) => e.id)).toEqual(['v1', 'v2']);
    expect(get().toast?.text.en).toContain('The entry was not deleted.');
  });
});
