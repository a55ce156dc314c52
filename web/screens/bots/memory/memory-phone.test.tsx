// The Memory tab, the follow-ups list and the Phone tab against a real HTTP service
// programmed per test: what each person sees, the store operations and their failures.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startTestService, type TestService } from '../../../core/testing/test-service';
import { testBot, testChat, testPerson, testWorkspace } from '../../../core/testing/fixtures';
import type { BotPhone, Memory, ServiceBot } from '../../../core/store/types';
import { memorySource } from './memory-model';

let service: TestService;
let m: {
  store: typeof import('../../../core/store');
  toast: typeof import('../../../core/toast/toast');
  MemoryTab: typeof import('./MemoryTab').MemoryTab;
  FollowupsList: typeof import('./FollowupsList').FollowupsList;
  PhoneTab: typeof import('../phone/PhoneTab').PhoneTab;
};

beforeAll(async () => {
  service = await startTestService();
  vi.doMock('../../../core/config', () => ({ SERVICE_BASE_URL: service.url }));
  m = {
    store: await import('../../../core/store'),
    toast: await import('../../../core/toast/toast'),
    MemoryTab: (await import('./MemoryTab')).MemoryTab,
    FollowupsList: (await import('./FollowupsList')).FollowupsList,
    PhoneTab: (await import('../phone/PhoneTab')).PhoneTab,
  };
});
afterAll(() => service.close());

const HOUR = 3_600_000;
const memory = (id: string, text: string, fields: Partial<Memory> = {}): Memory => ({
  id,
  text,
  private: false,
  addedBy: { kind: 'person', id: 'p1' },
  createdAt: new Date(Date.now() - 75 * 60_000).toISOString(),
  ...fields,
});

function seed(bot: Partial<ServiceBot> = {}) {
  m.store.update(() =>
    testWorkspace('p1', {
      people: [testPerson('p1', 'Ada Lind', 'owner'), testPerson('p2', 'Bo Berg')],
    }),
  );
  m.store.upsertBot(testBot('b1', 'Nova', bot));
  m.store.upsertChat(testChat('c1', 'Nova', ['b1', 'p1']));
  m.store.upsertChat(testChat('g1', 'Launch', ['b1', 'p1', 'p2'], { kind: 'group' }));
}

beforeEach(() => {
  service.reset();
  seed();
});
afterEach(() => {
  cleanup();
  m.toast.clearToast();
});

const paths = () => service.requests.map((r) => `${r.method} ${r.path}`);

describe('memory tab', () => {
  it('loads once, shows team and private entries with their origin, and reads a left member', async () => {
    service.on('GET', '/api/bots/b1/memories', {
      body: {
        memories: [
          memory('m1', 'Angebote immer brutto'),
          memory('m2', 'Rechnungen an Bo', { addedBy: { kind: 'person', id: 'p9' } }),
          memory('m3', 'Trinkt Tee', {
            private: true,
            addedBy: { kind: 'bot' },
            chat: { id: 'c1', kind: 'bot', title: 'Nova' },
          }),
          memory('m4', 'Launch am Montag', {
            addedBy: { kind: 'bot' },
            chat: { id: 'g1', kind: 'group', title: 'Launch' },
            createdAt: new Date(Date.now() - 48 * HOUR).toISOString(),
          }),
        ],
      },
    });
    render(<m.MemoryTab botId="b1" />);
    expect(screen.getByText('Wird geladen …')).toBeTruthy();
    const team = await screen.findByRole('list', { name: 'Fürs Team' });
    expect(within(team).getByText('von dir · vor 1 Stunden')).toBeTruthy();
    expect(within(team).getByText(/^von einem früheren Mitglied · /)).toBeTruthy();
    const link = within(team).getByRole('link', { name: 'aus Launch' });
    expect(link.getAttribute('href')).toBe('/chat/g1');
    // Kept 48 hours ago: the date instead of a relative time.
    expect(link.parentElement?.textContent).toMatch(/^aus Launch · \d+\. \w+\.?$/);
    const mine = screen.getByRole('list', { name: 'Nur für dich' });
    expect(within(mine).getByText(/^aus deinem Direktchat/)).toBeTruthy();
    expect(paths()).toEqual(['GET /api/bots/b1/memories']);
  });

  it('loads again when a new workspace snapshot drops the list it showed', async () => {
    service.on('GET', '/api/bots/b1/memories', { body: { memories: [memory('m1', 'Erstes')] } });
    render(<m.MemoryTab botId="b1" />);
    await screen.findByText('Erstes');
    service.on('GET', '/api/bots/b1/memories', { body: { memories: [memory('m2', 'Neues')] } });
    // What a bootstrap after a gap in the events does to lists loaded on demand.
    m.store.update(() => ({ memories: new Map() }));
    await screen.findByText('Neues');
    expect(paths()).toEqual(['GET /api/bots/b1/memories', 'GET /api/bots/b1/memories']);
  });

  it('needs two characters, keeps the text when the memory is full', async () => {
    service.on('GET', '/api/bots/b1/memories', { body: { memories: [] } });
    service.on('POST', '/api/bots/b1/memories', {
      status: 409,
      body: { error: 'limit_reached' },
    });
    render(<m.MemoryTab botId="b1" />);
    expect(await screen.findByText('Nova hat sich noch nichts gemerkt')).toBeTruthy();
    const field = screen.getByLabelText('Nova etwas merken lassen') as HTMLInputElement;
    const button = screen.getByRole('button', { name: 'Merken' }) as HTMLButtonElement;
    fireEvent.input(field, { target: { value: ' x ' } });
    expect(button.disabled).toBe(true);
    fireEvent.input(field, { target: { value: 'Der zweihunderterste' } });
    expect(button.disabled).toBe(false);
    fireEvent.click(button);
    await waitFor(() =>
      expect(m.store.get().toast?.text.de).toBe(
        'Das Gedächtnis ist voll (200 Einträge). Lösch zuerst etwas, das nicht mehr stimmt.',
      ),
    );
    expect(field.value).toBe('Der zweihunderterste');
  });

  it('adds a private memory on top, forgets one and brings it back as a new entry with undo', async () => {
    service.on('GET', '/api/bots/b1/memories', { body: { memories: [memory('m1', 'Alt')] } });
    let n = 0;
    service.on('POST', '/api/bots/b1/memories', (request) => {
      const body = JSON.parse(request.body) as { text: string; private: boolean };
      n += 1;
      return {
        status: 201,
        body: { memory: memory(`new${n}`, body.text, { private: body.private }) },
      };
    });
    service.on('DELETE', '/api/memories/m1', { status: 204 });
    render(<m.MemoryTab botId="b1" />);
    await screen.findByText('Alt');
    fireEvent.click(screen.getByRole('radio', { name: 'Nur für mich' }));
    expect(
      screen.getByText('Nova nutzt es nur in deinem Direktchat, und nur du siehst es.'),
    ).toBeTruthy();
    const field = screen.getByLabelText('Nova etwas merken lassen') as HTMLInputElement;
    fireEvent.input(field, { target: { value: '  Mag kurze Antworten ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Merken' }));
    await waitFor(() => expect(field.value).toBe(''));
    expect(JSON.parse(service.requests.at(-1)!.body)).toEqual({
      text: 'Mag kurze Antworten',
      private: true,
    });
    expect(
      m.store
        .get()
        .memories.get('b1')
        ?.map((x) => x.id),
    ).toEqual(['new1', 'm1']);

    fireEvent.click(
      within(screen.getByRole('list', { name: 'Fürs Team' })).getByRole('button', {
        name: 'Nova vergisst das',
      }),
    );
    expect(screen.queryByText('Alt')).toBeNull();
    await waitFor(() => expect(m.store.get().toast?.text.de).toBe('Vergessen.'));
    m.store.get().toast?.undo?.();
    await screen.findByText('Alt');
    expect(
      m.store
        .get()
        .memories.get('b1')
        ?.map((x) => x.id),
    ).toEqual(['new2', 'new1']);
    expect(JSON.parse(service.requests.at(-1)!.body)).toEqual({ text: 'Alt', private: false });
  });

  it('puts a memory back when forgetting fails', async () => {
    service.on('GET', '/api/bots/b1/memories', { body: { memories: [memory('m1', 'Bleibt')] } });
    service.on('DELETE', '/api/memories/m1', { status: 404, body: { error: 'not_found' } });
    render(<m.MemoryTab botId="b1" />);
    await screen.findByText('Bleibt');
    fireEvent.click(screen.getByRole('button', { name: 'Nova vergisst das' }));
    await waitFor(() => expect(m.store.get().toast?.text.de).toMatch(/^Nicht vergessen\./));
    expect(screen.getByText('Bleibt')).toBeTruthy();
  });

  it.each([
    [{ kind: 'person', id: 'p1' }, undefined, 'von dir'],
    [{ kind: 'person', id: 'p2' }, undefined, 'von Bo'],
    [{ kind: 'person', id: 'gone' }, undefined, 'von einem früheren Mitglied'],
    [{ kind: 'bot' }, { id: 'g1', kind: 'group', title: 'Launch' }, 'aus Launch'],
    [{ kind: 'bot' }, { id: 'c1', kind: 'bot', title: 'Nova' }, 'aus deinem Direktchat'],
    [{ kind: 'bot' }, undefined, 'aus einem Chat'],
  ])('source of a memory added by %j in %j', (addedBy, chat, de) => {
    const people = [testPerson('p1', 'Ada Lind'), testPerson('p2', 'Bo Berg')];
    expect(memorySource(memory('x', 'x', { addedBy, chat }), 'p1', people).text.de).toBe(de);
  });
});

describe('follow-ups list', () => {
  it('lists due time and chat, and removes one at once', async () => {
    service.on('GET', '/api/bots/b1/followups', {
      body: {
        followups: [
          { id: 'f1', note: 'Angebot nachfassen', dueAt: '2026-12-17T08:00:00Z', chatId: 'c1' },
          { id: 'f2', note: 'Launch prüfen', dueAt: '2026-12-18T08:00:00Z', chatId: 'g1' },
          { id: 'f3', note: 'Irgendwo', dueAt: '2026-12-18T08:00:00Z', chatId: 'gone' },
        ],
      },
    });
    service.on('DELETE', '/api/followups/f1', { status: 204 });
    render(<m.FollowupsList botId="b1" />);
    const list = await screen.findByRole('list', { name: 'Wiedervorlagen' });
    const lines = within(list)
      .getAllByRole('listitem')
      .map((li) => li.querySelector('.mem-entry__origin')?.textContent ?? '');
    expect(lines[0]).toMatch(/ · Direktchat$/);
    expect(lines[1]).toMatch(/ · Launch$/);
    expect(lines[2]).not.toContain(' · ');
    fireEvent.click(within(list).getAllByRole('button', { name: 'Wiedervorlage streichen' })[0]);
    expect(screen.queryByText('Angebot nachfassen')).toBeNull();
    await waitFor(() => expect(m.store.get().toast?.text.de).toBe('Wiedervorlage gestrichen.'));
  });

  it('says how follow-ups come about when there are none', async () => {
    service.on('GET', '/api/bots/b1/followups', { body: { followups: [] } });
    render(<m.FollowupsList botId="b1" />);
    expect(
      await screen.findByText(
        'Keine offenen. Sagt jemand „melde dich morgen dazu“, setzt sich Nova selbst eine.',
      ),
    ).toBeTruthy();
  });
});

describe('phone tab', () => {
  const mine: BotPhone = { number: '+49 30 111', numberId: 1, inbound: false, ownerId: 'p1' };
  const numbers = [
    { id: 1, number: '+49 30 111', label: 'Büro', outbound: true },
    { id: 2, number: '+49 30 222', outbound: false },
    { id: 3, number: '+49 30 333', outbound: true },
  ];
  const withPhone = (phone: BotPhone | null) => ({ bot: testBot('b1', 'Nova', { phone }) });

  it('gives the first number that can call out, then switches, answers calls and removes it', async () => {
    service.on('GET', '/api/phone/numbers', { body: { numbers } });
    service.on('POST', '/api/bots/b1/phone', { body: withPhone(mine) });
    service.on('PATCH', '/api/bots/b1/phone', (request) => {
      const body = JSON.parse(request.body) as { inbound?: boolean; numberId?: number };
      if (body.numberId) return { status: 502, body: { error: 'hub_unreachable' } };
      return { body: withPhone({ ...mine, inbound: Boolean(body.inbound) }) };
    });
    service.on('DELETE', '/api/bots/b1/phone', { body: withPhone(null) });
    render(<m.PhoneTab botId="b1" />);
    const select = (await screen.findByLabelText('Nummer')) as HTMLSelectElement;
    expect(select.value).toBe('1');
    const options = Array.from(select.options).map((o) => [o.textContent, o.disabled]);
    expect(options).toEqual([
      ['+49 30 111 · Büro', false],
      ['+49 30 222 (kann nicht anrufen)', true],
      ['+49 30 333', false],
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Nummer geben' }));
    await screen.findByText('ruft an · deine Nummer');
    expect(JSON.parse(service.requests.at(-1)!.body)).toEqual({ numberId: 1 });

    fireEvent.click(screen.getByRole('switch', { name: 'Anrufe annehmen' }));
    await screen.findByText('ruft an und nimmt Anrufe an · deine Nummer');
    expect(screen.getByText('nimmt an')).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Andere Nummer'), { target: { value: '3' } });
    fireEvent.click(screen.getByRole('button', { name: 'Wechseln' }));
    expect(
      await screen.findByText(
        'Die Nummer wurde nicht gewechselt. Orvex ist gerade nicht erreichbar.',
      ),
    ).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Nummer entfernen' }));
    expect(screen.getByText('Nova die Nummer wegnehmen?')).toBeTruthy();
    fireEvent.click(
      within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Nummer entfernen' }),
    );
    await screen.findByRole('button', { name: 'Nummer geben' });
    expect(m.store.get().bots[0].phone).toBeNull();
  });

  it('keeps the give button off with only numbers that cannot call out', async () => {
    service.on('GET', '/api/phone/numbers', {
      body: { numbers: [{ id: 2, number: '+49 30 222', outbound: false }] },
    });
    render(<m.PhoneTab botId="b1" />);
    await screen.findByLabelText('Nummer');
    expect(
      (screen.getByRole('button', { name: 'Nummer geben' }) as HTMLButtonElement).disabled,
    ).toBe(true);
  });

  it('words a cloud without telephony and a refused give inline', async () => {
    service.on('GET', '/api/phone/numbers', { status: 503, body: { error: 'no_telephony' } });
    render(<m.PhoneTab botId="b1" />);
    expect(
      await screen.findByText(
        'Deine Nummern ließen sich nicht laden. Diese Murra Cloud ist mit keinem Telefonie-Anbieter verbunden.',
      ),
    ).toBeTruthy();
    expect(screen.queryByText('Lädt deine Orvex-Nummern …')).toBeNull();
  });

  it('shows someone else only the language and the greeting, in the phone language', async () => {
    seed({ phone: { ...mine, ownerId: 'p2', inbound: true }, lang: 'en' });
    service.on('PATCH', '/api/bots/b1', {
      body: { bot: testBot('b1', 'Nova', { phone: { ...mine, ownerId: 'p2' }, lang: 'de' }) },
    });
    render(<m.PhoneTab botId="b1" />);
    expect(screen.getByText('ruft an und nimmt Anrufe an · Nummer von Bo Berg')).toBeTruthy();
    expect(screen.getByText(/^Nur Bo kann sie ändern/)).toBeTruthy();
    expect(screen.getByText('“Hello, this is Nova, the AI assistant of Bo.”')).toBeTruthy();
    expect(screen.queryByRole('switch')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Nummer entfernen' })).toBeNull();
    fireEvent.click(screen.getByRole('radio', { name: 'Deutsch' }));
    expect(
      await screen.findByText('„Hallo, hier ist Nova, der KI-Assistent von Bo.“'),
    ).toBeTruthy();
    await waitFor(() => expect(paths()).toEqual(['PATCH /api/bots/b1']));
    expect(JSON.parse(service.requests[0].body)).toEqual({ lang: 'de' });
  });

  it('heads the tab with the read-only notice for the manager of a read-only connection', async () => {
    service.on('GET', '/api/phone/numbers', { body: { numbers: [] } });
    m.store.update(() => ({ hubWrite: false }));
    render(<m.PhoneTab botId="b1" />);
    expect(await screen.findByText('Keine Nummer in deinem Orvex-Konto')).toBeTruthy();
    expect(screen.getByText('Deine Orvex-Verbindung darf nur lesen.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Neu verbinden' })).toBeTruthy();
    m.store.update(() => ({ hubWrite: true }));
  });
});
