import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { get, initialWorkspaceState, update } from '../store';
import { AppFrame } from './AppFrame';

beforeEach(() => {
  history.replaceState(null, '', '/');
  update(() => ({
    ...initialWorkspaceState(),
    lang: 'de',
    theme: 'light',
    phase: 'ready',
    me: 'p1',
    people: [{ id: 'p1', name: 'Ada', role: 'member', initials: 'A' }],
    workspace: { id: 'w1', name: 'Acme', role: 'member' },
    workspaces: [
      { id: 'w1', name: 'Acme', role: 'member' },
      { id: 'w2', name: 'Zweitfirma', role: 'owner' },
    ],
  }));
});
afterEach(cleanup);

const ctrlK = () => fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
const field = () => screen.getByRole('combobox') as HTMLInputElement;
const selected = () => screen.getByRole('option', { selected: true }).textContent;

describe('command palette', () => {
  it('Ctrl+K toggles it; opening empties the query and focuses the field', () => {
    render(<AppFrame>screen</AppFrame>);
    ctrlK();
    expect(screen.getByRole('dialog', { name: 'Suchen oder Befehl' })).toBeTruthy();
    expect(document.activeElement).toBe(field());
    fireEvent.input(field(), { target: { value: 'xyz' } });
    expect(screen.getByText('Nichts gefunden. Versuch einen Bot-Namen.')).toBeTruthy();
    ctrlK();
    expect(screen.queryByRole('dialog')).toBeNull();
    ctrlK();
    expect(field().value).toBe('');
    expect(selected()).toBe('Neuen Bot erstellen');
  });

  it('filters "rou" to two entries under their headings and moves without wrapping', () => {
    const { baseElement } = render(<AppFrame>screen</AppFrame>);
    ctrlK();
    fireEvent.input(field(), { target: { value: 'rou' } });
    const list = baseElement.querySelector('.mf-pal__list');
    expect(
      Array.from(list?.children ?? []).map(
        (el) => `${el.getAttribute('role') ?? ''}:${el.textContent}`,
      ),
    ).toEqual([
      'presentation:Aktionen',
      'option:Routine anlegen',
      'presentation:Gehe zu',
      'option:Routinen',
    ]);
    fireEvent.keyDown(field(), { key: 'ArrowUp' });
    expect(selected()).toBe('Routine anlegen');
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(selected()).toBe('Routinen');
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(location.pathname).toBe('/routines');
  });

  it('runs theme and language entries and closes on Escape', () => {
    render(<AppFrame>screen</AppFrame>);
    ctrlK();
    fireEvent.input(field(), { target: { value: 'hell oder' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(get().theme).toBe('dark');
    ctrlK();
    fireEvent.input(field(), { target: { value: 'english' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(get().lang).toBe('en');
    ctrlK();
    expect(screen.getByRole('dialog', { name: 'Search or command' })).toBeTruthy();
    expect(screen.getByRole('option', { name: /Auf Deutsch umschalten/ })).toBeTruthy();
    expect(screen.getByRole('option', { name: /Zweitfirma/ })).toBeTruthy();
    expect(screen.queryByRole('option', { name: /^Acme/ })).toBeNull();
    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('command palette with more chats than the sidebar mounts', () => {
  it('finds a group far below the rows the sidebar shows', () => {
    const chats = Array.from({ length: 120 }, (_, i) => ({
      id: `g${i}`,
      kind: 'group' as const,
      title: { de: `Gruppe ${i}`, en: `Group ${i}` },
      members: ['p1'],
      unread: 0,
    }));
    update(() => ({ chats }));
    render(<AppFrame>screen</AppFrame>);
    expect(document.querySelector('a[href="/chat/g110"]')).toBeNull();
    ctrlK();
    fireEvent.input(field(), { target: { value: 'Gruppe 110' } });
    expect(screen.getByRole('option', { name: /Gruppe 110/ })).toBeTruthy();
  }, 20000);
});
