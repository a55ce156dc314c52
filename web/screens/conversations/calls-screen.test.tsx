// The calls screen, the call sheet, the new-call sheet and the group delete confirmation,
// rendered against the store with the service answering through a stubbed fetch.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get, update, upsertBot, upsertCall, upsertChat } from '../../core/store';
import type { Call } from '../../core/store/types';
import {
  jsonAnswer as answer,
  testBot,
  testChat,
  testPerson,
  testWorkspace,
} from '../../core/testing/fixtures';
import { CallsScreen } from './CallsScreen';
import { ChatsScreen } from './ChatsScreen';
import { DeleteGroupDialog } from './DeleteGroupDialog';

const NOW = new Date(2026, 11, 16, 12, 0, 0).getTime();

function call(id: string, fields: Partial<Call> = {}): Call {
  return {
    id,
    botId: 'b1',
    chatId: 'c1',
    direction: 'out',
    state: 'done',
    counterpart: `Gegenüber ${id}`,
    number: '+49 30 1',
    task: { de: '', en: '' },
    seconds: 0,
    at: new Date(NOW - 3_600_000).toISOString(),
    hasTranscript: false,
    transcript: [],
    ...fields,
  };
}

beforeEach(() => {
  update(() =>
    testWorkspace('p1', {
      people: [testPerson('p1', 'Ada Lind', 'owner'), testPerson('p2', 'Bo Berg')],
    }),
  );
  upsertBot(
    testBot('b1', 'Mara', {
      phone: { number: '+49 30 999', numberId: 7, inbound: true, ownerId: 'p2' },
    }),
  );
  upsertBot(testBot('b2', 'Max'));
  upsertChat(testChat('c1', 'Mara', ['b1', 'p1']));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  history.replaceState(null, '', '/');
});

const query = (q = '') => new URLSearchParams(q);

describe('calls screen', () => {
  it('ticks live calls every second, counts today, filters the history and shows numbers', () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    vi.setSystemTime(NOW);
    upsertCall(
      call('live', {
        state: 'live',
        startedAt: NOW - 65_000,
        counterpart: 'Druckerei Hahn',
        task: { de: 'Angebot holen', en: 'Get a quote' },
      }),
    );
    upsertCall(call('done', { seconds: 95, task: { de: 'Termin', en: 'Meeting' } }));
    upsertCall(call('missed', { state: 'missed' }));
    upsertCall(call('failed', { state: 'failed', result: { de: 'Besetzt', en: 'Busy' } }));
    upsertCall(call('in', { direction: 'in' }));
    render(<CallsScreen params={{}} query={query()} />);

    expect(screen.getByText(/^5 Anrufe heute\./)).toBeTruthy();
    const live = screen.getByRole('list', { name: 'Gerade am Telefon' });
    expect(within(live).getByText('Mara ruft an: Druckerei Hahn')).toBeTruthy();
    expect(within(live).getByText('01:05')).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(2000);
    });
    expect(within(live).getByText('01:07')).toBeTruthy();

    const tile = screen.getByText('+49 30 999').closest('a');
    expect(tile?.getAttribute('href')).toBe('/bots/b1#phone');
    expect(tile?.textContent).toContain('ruft an und nimmt an · Nummer von Bo Berg');

    const history = () =>
      within(screen.getByRole('list', { name: 'Verlauf' }))
        .getAllByRole('button')
        .map((b) => b.getAttribute('data-call'));
    expect(history()).toEqual(['in', 'failed', 'missed', 'done']);
    expect(screen.getByText('Mara · Besetzt')).toBeTruthy();
    expect(screen.getByText('01:35')).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'Nicht erreicht' }));
    expect(history()).toEqual(['failed', 'missed']);
    fireEvent.click(screen.getByRole('radio', { name: 'Ausgehend' }));
    expect(history()).toEqual(['done']);
    fireEvent.click(screen.getByRole('radio', { name: 'Eingehend' }));
    expect(history()).toEqual(['in']);
  });

  it('says when nothing is there yet, and offers no new call without a number', () => {
    update((s) => ({ bots: s.bots.map((b) => ({ ...b, phone: null })) }));
    render(<CallsScreen params={{}} query={query()} />);
    expect(screen.getByText('Noch kein Bot mit Nummer')).toBeTruthy();
    expect(screen.getByText(/^Noch keine Anrufe\./)).toBeTruthy();
    expect(screen.queryByRole('radiogroup', { name: 'Filter' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Anruf beauftragen' })).toBeNull();
  });

  it('loads a missing transcript when the call sheet opens, showing that it loads meanwhile', async () => {
    upsertCall(call('k1', { hasTranscript: true }));
    let release: (r: Response) => void = () => {};
    const fetch = vi
      .spyOn(globalThis, 'fetch')
      .mockReturnValue(new Promise<Response>((resolve) => (release = resolve)));
    render(<CallsScreen params={{}} query={query()} />);
    fireEvent.click(screen.getByText('Gegenüber k1'));
    expect(await screen.findByText('Lädt die Mitschrift …')).toBeTruthy();
    expect(String(fetch.mock.calls[0][0])).toMatch(/\/api\/calls\/k1$/);
    release(
      answer({
        call: call('k1', {
          hasTranscript: true,
          transcript: [{ who: 'other', text: { de: 'Guten Tag', en: 'Good day' } }],
        }),
      }),
    );
    expect(await screen.findByText('„Guten Tag“')).toBeTruthy();
    expect(screen.queryByText('Lädt die Mitschrift …')).toBeNull();
  });
});

describe('new-call sheet', () => {
  it('shows what is missing, then sends the normalised number to the bot chat', async () => {
    const fetch = vi.spyOn(globalThis, 'fetch').mockImplementation(async (_url, init) => {
      const text = JSON.parse(String(init?.body)).text as string;
      return answer({
        message: {
          id: 'm1',
          chatId: 'c1',
          author: 'p1',
          at: new Date().toISOString(),
          kind: 'text',
          text: { de: text, en: text },
        },
      });
    });
    render(<CallsScreen params={{}} query={query('new=1')} />);
    expect((screen.getByLabelText('Wer ruft an') as HTMLSelectElement).value).toBe('b1');
    fireEvent.input(screen.getByLabelText('Nummer'), { target: { value: '12345' } });
    fireEvent.click(screen.getByRole('button', { name: 'An den Bot geben' }));
    expect(screen.getByText('Gib die Nummer mit Vorwahl ein, am besten mit +49.')).toBeTruthy();
    expect(screen.getByText('Beschreib kurz, worum es geht.')).toBeTruthy();
    expect(screen.getByLabelText('Nummer').getAttribute('aria-invalid')).toBe('true');
    expect(fetch).not.toHaveBeenCalled();

    fireEvent.input(screen.getByLabelText('Nummer'), { target: { value: '+49 (30) 123-4567' } });
    fireEvent.input(screen.getByLabelText('Was der Bot klären soll'), {
      target: { value: ' Nach Flyern fragen ' },
    });
    expect(screen.queryByText('Beschreib kurz, worum es geht.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'An den Bot geben' }));
    await waitFor(() => expect(fetch).toHaveBeenCalled());
    const [url, init] = fetch.mock.calls[0];
    expect(String(url)).toMatch(/\/api\/chats\/c1\/messages$/);
    expect(JSON.parse(String(init?.body)).text).toBe(
      'Bitte ruf +49301234567 unter +49301234567 an. Auftrag: Nach Flyern fragen',
    );
    expect(location.pathname).toBe('/chat/c1');
  });

  it('without a bot that has a number it offers to give the first bot one', () => {
    update((s) => ({ bots: s.bots.map((b) => ({ ...b, phone: null })) }));
    render(<CallsScreen params={{}} query={query('new=1')} />);
    expect(screen.getByText(/^Noch hat kein Bot eine Nummer\./)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Mara eine Nummer geben' }));
    expect(location.pathname + location.hash).toBe('/bots/b1#phone');
  });
});

describe('group delete confirmation', () => {
  beforeEach(() => {
    upsertChat(testChat('g1', { de: 'Frühjahr', en: 'Spring' }, ['p1', 'b1'], { kind: 'group' }));
  });

  it('deletes the group with its messages and goes home', async () => {
    update((s) => ({
      messages: s.messages.append({
        id: 'm1',
        chatId: 'g1',
        author: 'p1',
        at: '09:00',
        kind: 'text',
        text: { de: 'x', en: 'x' },
      }),
    }));
    history.replaceState(null, '', '/chat/g1');
    const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(answer({}));
    const group = get().chats.find((c) => c.id === 'g1') ?? null;
    render(<DeleteGroupDialog chat={group} open onClose={() => {}} />);
    expect(screen.getByText('„Frühjahr“ löschen?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Gruppe löschen' }));
    await waitFor(() => expect(get().toast?.text.de).toBe('Gruppe gelöscht.'));
    expect(fetch.mock.calls[0][1]?.method).toBe('DELETE');
    expect(get().chats.map((c) => c.id)).toEqual(['c1']);
    expect(get().messages.ofChat('g1')).toHaveLength(0);
    expect(location.pathname).toBe('/');
  });

  it('keeps the group and says why when the cloud refuses', async () => {
    history.replaceState(null, '', '/chat/g1');
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(answer({ error: 'forbidden' }, 403));
    const group = get().chats.find((c) => c.id === 'g1') ?? null;
    render(<DeleteGroupDialog chat={group} open onClose={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Gruppe löschen' }));
    await waitFor(() =>
      expect(get().toast?.text.de).toBe(
        'Die Gruppe wurde nicht gelöscht. Das darfst du in diesem Workspace nicht.',
      ),
    );
    expect(get().chats.some((c) => c.id === 'g1')).toBe(true);
    expect(location.pathname).toBe('/chat/g1');
  });
});

describe('chats list', () => {
  it('without chats offers a first bot', () => {
    update(() => ({ chats: [] }));
    render(<ChatsScreen />);
    expect(screen.getByText('Noch keine Chats')).toBeTruthy();
    const link = screen.getByRole('link', { name: 'Ersten Bot anlegen' });
    expect(link.getAttribute('href')).toBe('/bots/new');
    expect(screen.queryByRole('button', { name: 'Neue Gruppe' })).toBeNull();
  });

  it('shows unread chats in bold with their count, and a new group opens at once', async () => {
    update((s) => ({ chats: s.chats.map((c) => ({ ...c, unread: 3 })) }));
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(
      answer({ chat: testChat('g9', 'Neu', ['p1'], { kind: 'group' }) }),
    );
    render(<ChatsScreen />);
    const row = screen.getByRole('link', { name: /Mara/ });
    expect(row.querySelector('.cl-row__title--unread')?.textContent).toBe('Mara');
    expect(row.textContent).toContain('3');
    fireEvent.click(screen.getByRole('button', { name: 'Neue Gruppe' }));
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: 'Neu' } });
    fireEvent.click(screen.getByRole('button', { name: 'Gruppe anlegen' }));
    await waitFor(() => expect(location.pathname).toBe('/chat/g9'));
  });
});
