import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get, update, upsertBot, upsertChat } from '../../core/store';
import {
  jsonAnswer as answer,
  testBot,
  testChat,
  testPerson,
  testWorkspace,
} from '../../core/testing/fixtures';
import { GroupSheet } from './group-sheet';

beforeEach(() => {
  update(() =>
    testWorkspace('p1', {
      people: [testPerson('p1', 'Ada', 'owner'), testPerson('p2', 'Bo'), testPerson('p3', 'Cy')],
    }),
  );
  const researcher = {
    role: { de: 'Recherche', en: 'Research' },
    shape: 'flower',
    color: '#f2a13a',
  } as const;
  upsertBot(testBot('b1', 'Max', researcher));
  upsertBot(testBot('b2', 'Mara', researcher));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('group sheet', () => {
  it('creates a group with the bots in the order ticked and no topic key, then reports it', async () => {
    const fetch = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValue(
        answer({ chat: testChat('g1', 'Launch', ['b2', 'b1'], { kind: 'group' }) }),
      );
    const onClose = vi.fn();
    const onCreated = vi.fn();
    render(<GroupSheet open onClose={onClose} onCreated={onCreated} />);
    expect(screen.getByText('Alle 3 Menschen im Workspace sehen die Gruppe.')).toBeTruthy();
    const create = screen.getByRole('button', { name: 'Gruppe anlegen' }) as HTMLButtonElement;
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: '   ' } });
    expect(create.disabled).toBe(true);
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: '  Launch ' } });
    fireEvent.input(screen.getByLabelText('Worum es geht'), { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('checkbox', { name: /Mara/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Max/ }));
    expect(create.disabled).toBe(false);
    fireEvent.click(create);
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith('g1'));
    expect(onClose).toHaveBeenCalled();
    const [, init] = fetch.mock.calls[0];
    expect(JSON.parse(String(init?.body))).toEqual({ title: 'Launch', bots: ['b2', 'b1'] });
    expect(get().chats.map((c) => c.id)).toEqual(['g1']);
  });

  it('edits a group: fields start from the group, an emptied topic is sent as empty text', async () => {
    upsertChat(
      testChat('g2', { de: 'Frühjahr', en: 'Spring' }, ['b1', 'p1'], {
        kind: 'group',
        topic: { de: 'Alt', en: 'Old' },
      }),
    );
    const group = get().chats.find((c) => c.id === 'g2') ?? null;
    const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(
      answer({
        chat: { ...group, title: { de: 'Herbst', en: 'Herbst' }, topic: { de: '', en: '' } },
      }),
    );
    const onClose = vi.fn();
    render(<GroupSheet open group={group} onClose={onClose} />);
    expect((screen.getByLabelText('Name') as HTMLInputElement).value).toBe('Frühjahr');
    expect((screen.getByLabelText('Worum es geht') as HTMLTextAreaElement).value).toBe('Alt');
    expect((screen.getByRole('checkbox', { name: /Max/ }) as HTMLInputElement).checked).toBe(true);
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: 'Herbst' } });
    fireEvent.input(screen.getByLabelText('Worum es geht'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [url, init] = fetch.mock.calls[0];
    expect(String(url)).toMatch(/\/api\/chats\/g2$/);
    expect(init?.method).toBe('PATCH');
    expect(JSON.parse(String(init?.body))).toEqual({ title: 'Herbst', topic: '', bots: ['b1'] });
  });

  it('a refused create keeps the sheet open with the typed values and shows why', async () => {
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(answer({ error: 'forbidden' }, 403));
    const onClose = vi.fn();
    render(<GroupSheet open onClose={onClose} />);
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: 'Launch' } });
    fireEvent.click(screen.getByRole('button', { name: 'Gruppe anlegen' }));
    await waitFor(() =>
      expect(get().toast?.text.de).toBe(
        'Die Gruppe wurde nicht angelegt. Das darfst du in diesem Workspace nicht.',
      ),
    );
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByLabelText('Name') as HTMLInputElement).value).toBe('Launch');
  });

  it('says so when the workspace has no bots', () => {
    update(() => ({ bots: [], people: [] }));
    render(<GroupSheet open onClose={() => {}} />);
    expect(screen.getByText('Noch keine Bots im Workspace.')).toBeTruthy();
    expect(screen.queryByText(/Menschen im Workspace sehen/)).toBeNull();
  });
});
