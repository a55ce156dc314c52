import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { get, MessageList, update, upsertBot, type Message } from '../../core/store';
import {
  testBot,
  testChat,
  testPerson,
  testWorkspace,
  jsonAnswer,
} from '../../core/testing/fixtures';
import { clearToast } from '../../core/toast/toast';
import { ChatScreen } from './ChatScreen';
import { decideApproval, loadOlderMessages, sendMessage } from './operations';
import { eventually } from '../../core/testing/eventually';

const bot = (id: string, name: string) =>
  testBot(id, name, { role: { de: 'Recherche', en: 'Research' } });

function text(id: string, chatId: string, sentAt?: string): Message {
  return {
    id,
    chatId,
    author: 'b1',
    at: '09:00',
    ...(sentAt ? { sentAt } : {}),
    kind: 'text',
    text: { de: id, en: id },
  };
}

const approval: Message = {
  id: 'm-ask',
  chatId: 'c1',
  author: 'b1',
  at: '09:00',
  sentAt: '2026-12-16T09:00:00Z',
  kind: 'approval',
  approvalId: 'ap1',
  state: 'pending',
  action: 'call',
  title: { de: 'Anrufen?', en: 'Call?' },
  body: { de: 'Darf ich?', en: 'May I?' },
  approveLabel: { de: 'Anrufen', en: 'Call' },
  destructive: false,
};

beforeEach(() => {
  update(() =>
    testWorkspace('p1', {
      people: [testPerson('p1', 'Ada Lovelace', 'owner')],
      chats: [{ ...testChat('c1', 'Team', ['b1', 'b2', 'p1'], { kind: 'group' }), unread: 2 }],
    }),
  );
  upsertBot(bot('b1', 'Max'));
  upsertBot(bot('b2', 'Mara'));
});

afterEach(() => {
  cleanup();
  clearToast();
  vi.restoreAllMocks();
});

it('a failed send removes only its own optimistic message and says so', async () => {
  let fail: (r: Response) => void = () => {};
  const fetch = vi
    .spyOn(globalThis, 'fetch')
    .mockImplementationOnce(() => new Promise((r) => (fail = r)))
    .mockImplementationOnce(() => new Promise(() => {})); // the second stays in flight
  const first = sendMessage('c1', '  Hallo  ');
  void sendMessage('c1', 'Hallo');
  const held = () =>
    get()
      .messages.toArray()
      .map((m) => [m.id.slice(0, 4), m.kind === 'text' && m.text.de]);
  expect(held()).toEqual([
    ['tmp-', 'Hallo'],
    ['tmp-', 'Hallo'],
  ]);
  const secondId = get().messages.at(1)?.id;
  fail(jsonAnswer({ error: 'failed', message: 'kaputt' }, 500));
  await first;
  expect(
    get()
      .messages.toArray()
      .map((m) => m.id),
  ).toEqual([secondId]);
  expect(get().toast?.text.de).toMatch(/^Nachricht nicht gesendet\./);
  expect(JSON.parse(String(fetch.mock.calls[0][1]?.body))).toEqual({ text: 'Hallo' });
});

it.each([
  ['expired', 'approved'],
  ['already_decided', 'approved'],
  ['forbidden', 'pending'],
])('a decision refused with %s leaves the card %s', async (code, state) => {
  update(() => ({ messages: MessageList.from([approval]) }));
  const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({ error: code }, 409));
  const deciding = decideApproval('m-ask', true);
  const now = get().messages.get('m-ask');
  expect(now).toMatchObject({ state: 'approved', decidedBy: 'p1' });
  await deciding;
  expect(get().messages.get('m-ask')).toMatchObject({ state });
  expect(get().toast?.text.de).toMatch(/^Die Entscheidung kam nicht an\./);
  expect(fetch.mock.calls[0][0]).toMatch(/\/api\/approvals\/ap1$/);
  if (state === 'pending') expect(get().messages.get('m-ask')).toBe(approval);
});

it('pages back before the oldest timestamp, drops known ids and puts the rest in front', async () => {
  update(() => ({
    messages: MessageList.from([
      text('tmp-1', 'c1'),
      text('m5', 'c1', '2026-12-16T09:05:00Z'),
      text('x1', 'c2', '2026-12-16T08:00:00Z'),
    ]),
  }));
  const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(
    jsonAnswer({
      messages: [
        { ...text('m3', 'c1'), at: '2026-12-16T09:03:00Z' },
        { ...text('m5', 'c1'), at: '2026-12-16T09:05:00Z' },
      ],
    }),
  );
  expect(await loadOlderMessages('c1')).toBe(1);
  expect(String(fetch.mock.calls[0][0])).toContain(
    `/api/chats/c1/messages?before=${encodeURIComponent('2026-12-16T09:05:00Z')}`,
  );
  expect(
    get()
      .messages.toArray()
      .map((m) => m.id),
  ).toEqual(['m3', 'tmp-1', 'm5', 'x1']);
  expect(get().messages.get('m3')?.sentAt).toBe('2026-12-16T09:03:00Z');
  fetch.mockRejectedValue(new Error('down'));
  expect(await loadOlderMessages('c1')).toBe(0);
});

function seedMessages(n: number) {
  const list: Message[] = [];
  for (let i = 0; i < n; i++)
    list.push(text(`m${i}`, 'c1', `2026-12-16T09:00:${String(i % 60).padStart(2, '0')}Z`));
  update(() => ({ messages: MessageList.from(list) }));
}

it.each([
  [99, false],
  [100, true],
])('with %i messages the paging button shows: %s', (n, shown) => {
  seedMessages(n);
  render(<ChatScreen params={{ id: 'c1' }} query={new URLSearchParams()} />);
  expect(screen.queryByRole('button', { name: 'Ältere Nachrichten laden' }) !== null).toBe(shown);
});

it('a page of 40 older messages ends paging', async () => {
  seedMessages(100);
  const older = Array.from({ length: 40 }, (_, i) => ({
    ...text(`o${i}`, 'c1'),
    at: '2026-12-15T09:00:00Z',
  }));
  vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({ messages: older }));
  render(<ChatScreen params={{ id: 'c1' }} query={new URLSearchParams()} />);
  fireEvent.click(screen.getByRole('button', { name: 'Ältere Nachrichten laden' }));
  await eventually(() => expect(get().messages.length).toBe(140));
  await eventually(() =>
    expect(screen.queryByRole('button', { name: /Ältere Nachrichten laden|Lädt/ })).toBeNull(),
  );
});

it('marks the chat read, picks mentions by keys and sends nothing for a blank draft', async () => {
  const fetch = vi.spyOn(globalThis, 'fetch');
  render(<ChatScreen params={{ id: 'c1' }} query={new URLSearchParams()} />);
  expect(get().chats[0].unread).toBe(0);
  const box = screen.getByRole('combobox', { name: 'Nachricht an Team, @ für einen Bot' });
  fireEvent.keyDown(box, { key: 'Enter' });
  fireEvent.input(box, { target: { value: '   ' } });
  fireEvent.keyDown(box, { key: 'Enter' });
  expect(screen.getByRole('button', { name: 'Senden' })).toHaveProperty('disabled', true);
  expect(fetch).not.toHaveBeenCalled();

  fireEvent.input(box, { target: { value: 'Hallo @ma' } });
  const options = () => screen.getAllByRole('option');
  expect(options().map((o) => o.textContent)).toEqual([
    expect.stringContaining('Max'),
    expect.stringContaining('Mara'),
  ]);
  expect(screen.getByRole('listbox', { name: 'Bots in diesem Chat' })).toBeTruthy();
  expect(options()[0].getAttribute('aria-selected')).toBe('true');
  fireEvent.keyDown(box, { key: 'ArrowUp' });
  expect(options()[1].getAttribute('aria-selected')).toBe('true');
  fireEvent.keyDown(box, { key: 'ArrowDown' });
  fireEvent.keyDown(box, { key: 'Tab' });
  expect((box as HTMLTextAreaElement).value).toBe('Hallo @Max ');
  expect(screen.queryByRole('listbox')).toBeNull();

  fireEvent.keyDown(box, { key: 'Enter', isComposing: true });
  expect(fetch).not.toHaveBeenCalled();
  fetch.mockImplementation(() => new Promise(() => {}));
  fireEvent.keyDown(box, { key: 'Enter' });
  expect(fetch).toHaveBeenCalledTimes(1);
  expect((box as HTMLTextAreaElement).value).toBe('');
});
