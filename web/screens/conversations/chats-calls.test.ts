// The chats list's order and previews, who may delete a group, and the calls screen's
// filter, count and number rules, as tables.
import { describe, expect, it } from 'vitest';
import { MessageList, initialWorkspaceState } from '../../core/store';
import type { Call, Chat, Message, Role, State } from '../../core/store/types';
import { counterpartInitials } from './call-texts';
import {
  callTask,
  callsSubtitle,
  inFilter,
  isValidNumber,
  normaliseNumber,
  type CallFilter,
} from './calls-model';
import { chatListRows, mayDeleteGroup, messagePreview, orderChats } from './chats-model';

const chat = (id: string, extra: Partial<Chat> = {}): Chat => ({
  id,
  kind: 'bot',
  title: { de: id, en: id },
  members: [],
  unread: 0,
  ...extra,
});

const msg = (id: string, chatId: string, sentAt: string, extra: object = {}): Message =>
  ({
    id,
    chatId,
    author: 'p1',
    at: sentAt.slice(11, 16),
    sentAt,
    kind: 'text',
    text: { de: id, en: id },
    ...extra,
  }) as Message;

function state(chats: Chat[], messages: Message[], extra: Partial<State> = {}): State {
  return {
    ...initialWorkspaceState(),
    lang: 'de',
    theme: 'light',
    phase: 'ready',
    link: 'online',
    hubWrite: true,
    botsUseHub: false,
    signIn: { step: 'idle' },
    toast: null,
    me: 'p1',
    chats,
    messages: MessageList.from(messages),
    ...extra,
  } as State;
}

describe('chats list order', () => {
  it('puts later activity first, keeps store order on equal times and chats without messages last', () => {
    const s = state(
      [chat('empty'), chat('a'), chat('b'), chat('c')],
      [
        msg('m1', 'a', '2026-12-16T09:00:00.000Z'),
        msg('m2', 'b', '2026-12-16T10:00:00.000Z'),
        msg('m3', 'c', '2026-12-16T10:00:00.000Z'),
        // Store order is not time order: the latest timestamp decides.
        msg('m4', 'a', '2026-12-16T11:00:00.000Z'),
        msg('m5', 'a', '2026-12-16T08:00:00.000Z'),
      ],
    );
    expect(chatListRows(s).map((r) => r.chat.id)).toEqual(['a', 'b', 'c', 'empty']);
  });

  it('compares timestamps as text and is stable for many equal ones', () => {
    const chats = Array.from({ length: 30 }, (_, i) => chat(`c${i}`));
    const at = (c: Chat) => (Number(c.id.slice(1)) % 3 === 0 ? '' : '2026-12-16T10:00:00Z');
    const ids = orderChats(chats, at).map((c) => c.id);
    const withTime = chats.filter((c) => at(c)).map((c) => c.id);
    const without = chats.filter((c) => !at(c)).map((c) => c.id);
    expect(ids).toEqual([...withTime, ...without]);
  });

  it('shows the last message in store order with the author of a group and a live dot', () => {
    const s = state(
      [chat('g', { kind: 'group', members: ['b1', 'p1'] })],
      [msg('m1', 'g', '2026-12-16T09:05:00.000Z', { author: 'b1' })],
      {
        bots: [
          {
            id: 'b1',
            name: 'Max Muster',
            status: 'live',
          } as State['bots'][number],
        ],
      },
    );
    const [row] = chatListRows(s);
    expect(row).toMatchObject({ author: 'Max', at: '09:05', live: true });
  });
});

describe('message preview', () => {
  const base = { id: 'm', chatId: 'c', author: 'b', at: '09:00' };
  const title = { de: 'Titel', en: 'Title' };
  it.each([
    ['text', { kind: 'text', text: { de: 'Hallo', en: 'Hello' } }, 'Hallo'],
    ['note', { kind: 'note', text: { de: 'Notiz', en: 'Note' } }, 'Notiz'],
    ['approval', { kind: 'approval', title }, 'Titel'],
    ['routine', { kind: 'routine', title, prompt: '' }, 'Titel'],
    [
      'followup',
      { kind: 'followup', botId: 'b', note: 'Angebot nachfassen' },
      'Angebot nachfassen',
    ],
    ['wake', { kind: 'wake', botId: 'b', why: 'Frist läuft ab' }, 'Frist läuft ab'],
    ['call', { kind: 'call', callId: 'k' }, 'Anruf'],
    [
      'steps with text',
      { kind: 'steps', steps: [], text: { de: 'Ich suche', en: 'x' } },
      'Ich suche',
    ],
    ['steps without text', { kind: 'steps', steps: [] }, 'Arbeitet'],
    ['unknown kind', { kind: 'poll' }, ''],
  ])('%s', (_, fields, de) => {
    expect(messagePreview({ ...base, ...fields } as Message).de).toBe(de);
  });
  it('is empty without a message', () => {
    expect(messagePreview(undefined)).toEqual({ de: '', en: '' });
  });
});

describe('who may delete a group', () => {
  const group = chat('g', { kind: 'group', members: ['b1', 'p2', 'p1'] });
  it.each<[string, Role, string, boolean]>([
    ['the owner', 'owner', 'p1', true],
    ['an admin', 'admin', 'p1', true],
    ['a member who is not the first person', 'member', 'p1', false],
    ['the first person member', 'member', 'p2', true],
  ])('%s', (_, role, me, may) => {
    const s = state([group], [], {
      me,
      workspace: { id: 'w', name: 'W', role },
      bots: [{ id: 'b1' } as State['bots'][number]],
    });
    expect(mayDeleteGroup(s, group)).toBe(may);
  });
  it('never for a chat that is no group', () => {
    const s = state([], [], { workspace: { id: 'w', name: 'W', role: 'owner' } });
    expect(mayDeleteGroup(s, chat('c'))).toBe(false);
  });
});

describe('numbers for a new call', () => {
  it.each([
    ['+49 (30) 123-4567', true, '+49301234567'],
    ['030/1234567', true, '0301234567'],
    ['12345', false, '12345'],
    ['123456', true, '123456'],
    ['+123456789012345', true, '+123456789012345'],
    ['+1234567890123456', false, '+1234567890123456'],
    ['+49 30 12a4567', false, '+493012a4567'],
    ['++49301234567', false, '++49301234567'],
  ])('%s', (typed, valid, normalised) => {
    expect(isValidNumber(typed)).toBe(valid);
    expect(normaliseNumber(typed)).toBe(normalised);
  });

  it.each([
    ['de', '', 'Bitte ruf +49301234567 unter +49301234567 an. Auftrag: Angebot holen'],
    ['en', '', 'Please call +49301234567 at +49301234567. Task: Angebot holen'],
    [
      'de',
      ' Druckerei Hahn ',
      'Bitte ruf Druckerei Hahn unter +49301234567 an. Auftrag: Angebot holen',
    ],
  ] as const)('the task in %s with whom %j', (lang, whom, text) => {
    expect(callTask(lang, { whom, number: '+49 (30) 123-4567', task: ' Angebot holen ' })).toBe(
      text,
    );
  });
});

describe('calls', () => {
  const call = (direction: 'in' | 'out', state: string): Call => ({
    id: `${direction}-${state}`,
    botId: 'b',
    direction,
    state,
    counterpart: 'x',
    number: '1',
    task: { de: '', en: '' },
    seconds: 0,
    at: '2026-12-16T09:00:00Z',
  });
  const all = [
    call('out', 'done'),
    call('in', 'done'),
    call('out', 'missed'),
    call('out', 'failed'),
    call('in', 'missed'),
  ];
  it.each<[CallFilter, string[]]>([
    ['all', ['out-done', 'in-done', 'out-missed', 'out-failed', 'in-missed']],
    ['out', ['out-done']],
    ['in', ['in-done']],
    ['missed', ['out-missed', 'out-failed', 'in-missed']],
  ])('the filter %s', (filter, ids) => {
    expect(all.filter((c) => inFilter(c, filter)).map((c) => c.id)).toEqual(ids);
  });

  it.each([
    [0, '0 Anrufe heute.', '0 calls today.'],
    [1, 'Ein Anruf heute.', '1 call today.'],
    [3, '3 Anrufe heute.', '3 calls today.'],
  ])('%i calls today', (n, de, en) => {
    const now = new Date(2026, 11, 16, 15, 0);
    const today = new Date(2026, 11, 16, 9, 0).toISOString();
    const yesterday = new Date(2026, 11, 15, 23, 0).toISOString();
    const calls = [
      ...Array.from({ length: n }, () => ({ ...all[0], at: today })),
      { ...all[0], at: yesterday },
    ];
    const text = callsSubtitle(calls, now);
    expect(text.de.startsWith(de)).toBe(true);
    expect(text.en.startsWith(en)).toBe(true);
  });

  it.each([
    ['Druckerei Hahn GmbH', 'DH'],
    ['+49 30 1234567', '67'],
    ['druckerei ohne nummer', '?'],
    ['Ökostrom Überland', 'ÖÜ'],
  ])('initials of %s', (counterpart, initials) => {
    expect(counterpartInitials(counterpart)).toBe(initials);
  });
});
