import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { initialWorkspaceState } from './initial';
import {
  patchBot,
  patchMessage,
  removeBot,
  upsertBot,
  upsertCall,
  upsertChat,
  upsertMessage,
} from './merge';
import { MessageList } from './message-list';
import { normalizeMessage } from './normalize';
import { authorName, botLink, pendingApprovals, routinesOfBot } from './selectors';
import { get, update } from './store';
import { tmpId } from './tmp-id';
import { testBot } from '../testing/fixtures';
import type { Bot, Call, Chat, Message, Routine, ServiceBot, TextMessage } from './types';

const ME = 'p-me';

function serviceBot(id: string, name: string, status = 'idle'): ServiceBot {
  return testBot(id, name, { status, model: { name: 'claude-opus' }, createdBy: ME });
}

function chat(id: string, members: string[], kind = 'bot', title = 'Ada', unread = 0): Chat {
  return { id, kind, title: { de: title, en: title }, members, unread };
}

function text(id: string, chatId: string, author: string, de: string): TextMessage {
  return { id, chatId, author, kind: 'text', text: { de, en: de }, at: '09:00' };
}

function serviceText(id: string, chatId: string, author: string, de: string): TextMessage {
  return normalizeMessage({
    ...text(id, chatId, author, de),
    at: '2026-12-16T08:05:00Z',
  }) as TextMessage;
}

function seed(overrides: Partial<ReturnType<typeof initialWorkspaceState>> = {}) {
  update(() => ({ ...initialWorkspaceState(), me: ME, ...overrides }));
}

const ids = () => get().messages.map((m) => m.id);

beforeEach(() => {
  seed();
  history.replaceState(null, '', '/');
});

afterEach(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
});

describe('optimistic message replacement', () => {
  // The service confirms a sent message in its answer and as an event, in any order, and the
  // bot may already reply in between.
  it.each([
    ['answer, event, reply', ['confirm', 'confirm', 'reply']],
    ['event, reply, answer', ['confirm', 'reply', 'confirm']],
    ['reply, answer, event', ['reply', 'confirm', 'confirm']],
  ])('ends as one message in the optimistic place (%s)', (_name, arrivals) => {
    seed({
      chats: [chat('c1', ['b1', ME])],
      messages: MessageList.from([text('m0', 'c1', 'b1', 'Hi')]),
    });
    const tmp = tmpId('tmp-');
    expect(tmp).toMatch(/^tmp-\d+$/);
    upsertMessage({ ...text(tmp, 'c1', ME, 'Hallo'), at: '09:01' });
    for (const arrival of arrivals) {
      if (arrival === 'confirm') upsertMessage(serviceText('m1', 'c1', ME, 'Hallo'));
      else upsertMessage(serviceText('m2', 'c1', 'b1', 'Moment'));
    }
    expect(ids()).toEqual(['m0', 'm1', 'm2']);
    expect(get().messages.get('m1')?.sentAt).toBe('2026-12-16T08:05:00Z');
    expect(get().chats[0].unread).toBe(1); // only the bot's reply counts
  });

  it('replaces a second optimistic Hallo only with a second arriving message', () => {
    seed({ chats: [chat('c1', ['b1', ME])] });
    upsertMessage(text('tmp-a', 'c1', ME, 'Hallo'));
    upsertMessage(text('tmp-b', 'c1', ME, 'Hallo'));
    upsertMessage(serviceText('m1', 'c1', ME, 'Hallo'));
    expect(ids()).toEqual(['m1', 'tmp-b']);
    upsertMessage(serviceText('m1', 'c1', ME, 'Hallo'));
    expect(ids()).toEqual(['m1', 'tmp-b']);
    upsertMessage(serviceText('m2', 'c1', ME, 'Hallo'));
    expect(ids()).toEqual(['m1', 'm2']);
  });

  it.each([
    ['another chat', text('m1', 'c2', ME, 'Hallo')],
    ['another text', text('m1', 'c1', ME, 'Hallo!')],
    ['another author', text('m1', 'c1', 'b1', 'Hallo')],
  ])('does not take the optimistic place for %s', (_name, arriving) => {
    seed({ chats: [chat('c1', ['b1', ME]), chat('c2', ['b1', ME])] });
    upsertMessage(text('tmp-x', 'c1', ME, 'Hallo'));
    upsertMessage(arriving);
    expect(ids()).toEqual(['tmp-x', 'm1']);
  });
});

describe('unread counting', () => {
  it.each([
    // path, visibility, author, expected unread
    ['/chat/c1', 'visible', 'b1', 0],
    ['/chat/c1', 'hidden', 'b1', 1],
    ['/chat/c2', 'visible', 'b1', 1],
    ['/', 'visible', 'b1', 1],
    ['/', 'hidden', ME, 0],
  ] as const)('on %s while %s, from %s: unread %i', (path, visibility, author, unread) => {
    seed({ chats: [chat('c1', ['b1', ME], 'bot', 'Ada', 0)] });
    history.replaceState(null, '', path);
    Object.defineProperty(document, 'visibilityState', { configurable: true, value: visibility });
    upsertMessage(text('m1', 'c1', author, 'Fertig'));
    expect(get().chats[0].unread).toBe(unread);
    upsertMessage(text('m1', 'c1', author, 'Fertig.')); // a replacement never counts
    expect(get().chats[0].unread).toBe(unread);
  });
});

describe('bots', () => {
  it('keeps the status when a bot record arrives after a status event, in both orders', () => {
    seed({
      bots: [{ ...serviceBot('b1', 'Ada'), statusText: { de: 'bereit', en: 'ready' } }],
      chats: [chat('c1', ['b1', ME], 'bot', 'Ada'), chat('g1', ['b1', ME], 'group', 'Team')],
    });
    patchBot('b1', { status: 'live', statusText: { de: 'telefoniert', en: 'on a call' } });
    upsertBot(serviceBot('b1', 'Ida', 'idle'));
    const bot = get().bots[0];
    expect(bot.status).toBe('live');
    expect(bot.statusText).toEqual({ de: 'telefoniert', en: 'on a call' });
    expect(bot.name).toBe('Ida');
    expect(get().chats.map((c) => c.title)).toEqual([
      { de: 'Ida', en: 'Ida' },
      { de: 'Team', en: 'Team' },
    ]);
  });

  it('appends a new bot with the status text of its status', () => {
    upsertBot(serviceBot('b1', 'Ada', 'waiting'));
    upsertBot(serviceBot('b2', 'Bo'));
    expect(get().bots.map((b: Bot) => [b.id, b.statusText.de])).toEqual([
      ['b1', 'wartet auf dich'],
      ['b2', 'bereit'],
    ]);
  });

  it('removes a bot with its chats, their messages, memberships and routines', () => {
    const routine = (id: string, botId: string): Routine => ({
      id,
      botId,
      chatId: 'c1',
      title: { de: id, en: id },
      prompt: '',
      kind: 'daily',
      time: '09:00',
      day: 1,
      enabled: true,
    });
    seed({
      bots: [
        { ...serviceBot('b1', 'Ada'), statusText: { de: '', en: '' } },
        { ...serviceBot('b2', 'Bo'), statusText: { de: '', en: '' } },
      ],
      chats: [
        chat('c1', ['b1', ME]),
        chat('g1', ['b1', 'b2', ME], 'group'),
        chat('c2', ['b2', ME]),
      ],
      messages: MessageList.from([
        text('m1', 'c1', 'b1', 'a'),
        text('m2', 'g1', 'b1', 'b'),
        text('m3', 'c2', 'b2', 'c'),
      ]),
      routines: [routine('r1', 'b1'), routine('r2', 'b2')],
    });
    removeBot('b1', ['c1']);
    const s = get();
    expect(s.bots.map((b) => b.id)).toEqual(['b2']);
    expect(s.chats.map((c) => [c.id, c.members])).toEqual([
      ['g1', ['b2', ME]],
      ['c2', ['b2', ME]],
    ]);
    expect(ids()).toEqual(['m2', 'm3']);
    expect(routinesOfBot(s, 'b1')).toEqual([]);
    expect(routinesOfBot(s, 'b2').map((r) => r.id)).toEqual(['r2']);
    expect(botLink(s, 'b2')).toBe('/chat/c2');
    expect(botLink(s, 'b1')).toBe('/bots/b1');
  });
});

describe('chats and calls', () => {
  it('carries unread over on upsertChat and starts new chats from the record or 0', () => {
    seed({ chats: [chat('c1', ['b1', ME], 'bot', 'Ada', 3)] });
    upsertChat({ ...chat('c1', ['b1', ME], 'bot', 'Ada 2'), unread: 9 });
    upsertChat({ id: 'c2', kind: 'group', title: { de: 'G', en: 'G' }, members: [] });
    upsertChat({ ...chat('c3', [], 'group'), unread: 2 });
    expect(get().chats.map((c) => [c.id, c.title.de, c.unread])).toEqual([
      ['c1', 'Ada 2', 3],
      ['c2', 'G', 0],
      ['c3', 'Ada', 2],
    ]);
  });

  const call = (id: string, over: Partial<Call> = {}): Call => ({
    id,
    botId: 'b1',
    direction: 'out',
    state: 'live',
    counterpart: 'Praxis',
    number: '+49301234567',
    task: { de: '', en: '' },
    seconds: 0,
    at: '2026-12-16T08:00:00Z',
    ...over,
  });
  const lines = [{ who: 'bot' as const, text: { de: 'Guten Tag', en: 'Good day' } }];

  it.each([
    ['an empty transcript', { transcript: [] }, lines],
    ['no transcript', {}, lines],
    [
      'a new transcript',
      { transcript: [{ who: 'other' as const, text: { de: 'Ja', en: 'Yes' } }] },
      [{ who: 'other', text: { de: 'Ja', en: 'Yes' } }],
    ],
  ])('keeps a loaded transcript against %s', (_name, over, expected) => {
    seed({ calls: [call('k1', { transcript: lines, hasTranscript: true })] });
    upsertCall(call('k1', { state: 'done', seconds: 65, ...over }));
    const merged = get().calls[0];
    expect(merged.state).toBe('done');
    expect(merged.seconds).toBe(65);
    expect(merged.hasTranscript).toBe(true);
    expect(merged.transcript).toEqual(expected);
  });

  it('puts new calls first', () => {
    seed({ calls: [call('k1')] });
    upsertCall(call('k2'));
    expect(get().calls.map((c) => c.id)).toEqual(['k2', 'k1']);
  });
});

describe('streamed text and selectors', () => {
  it('patches a message in place and leaves unknown ids alone', () => {
    seed({ messages: MessageList.from([text('m1', 'c1', 'b1', ''), text('m2', 'c1', 'b1', 'x')]) });
    const append = (more: string) => (m: Message) =>
      m.kind === 'text' ? { ...m, text: { de: m.text.de + more, en: m.text.de + more } } : m;
    patchMessage('m1', append('Hal'));
    patchMessage('m1', append('lo'));
    patchMessage('missing', append('!'));
    expect(
      get()
        .messages.toArray()
        .map((m) => (m.kind === 'text' ? m.text.en : '')),
    ).toEqual(['Hallo', 'x']);
  });

  it('lists pending approvals for me or for anyone, in store order', () => {
    const approval = (id: string, state: string, decider?: string): Message => ({
      id,
      chatId: 'c1',
      author: 'b1',
      at: '09:00',
      kind: 'approval',
      approvalId: `a-${id}`,
      state,
      decider,
      action: 'call',
      title: { de: 't', en: 't' },
      body: { de: 'b', en: 'b' },
      approveLabel: { de: 'Ja', en: 'Yes' },
      destructive: false,
    });
    seed({
      messages: MessageList.from([
        approval('a1', 'pending', ME),
        text('m1', 'c1', 'b1', 'x'),
        approval('a2', 'pending', 'p-other'),
        approval('a3', 'approved'),
        approval('a4', 'pending'),
      ]),
    });
    expect(pendingApprovals(get()).map((m) => m.id)).toEqual(['a1', 'a4']);
    expect(pendingApprovals(get())).toBe(pendingApprovals(get()));
  });

  it('names authors: Murra for the system, bots, people, else nothing', () => {
    seed({
      bots: [{ ...serviceBot('b1', 'Ada'), statusText: { de: '', en: '' } }],
      people: [{ id: 'p1', name: 'Lena Roth', role: 'member', initials: 'LR' }],
    });
    expect(['system', 'b1', 'p1', 'nobody'].map((a) => authorName(get(), a))).toEqual([
      'Murra',
      'Ada',
      'Lena Roth',
      '',
    ]);
  });
});
