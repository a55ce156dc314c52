// What each live event does to the store; reloads go to a real HTTP service.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startTestService, type TestService } from '../testing/test-service';
import { eventually } from '../testing/eventually';

let service: TestService;
beforeAll(async () => {
  service = await startTestService();
});
afterAll(() => service.close());

const text = (de: string) => ({ de, en: de });
const bot = (id: string, status = 'idle') => ({
  id,
  name: id.toUpperCase(),
  shape: 'blob',
  color: '#6f95ff',
  status,
});

let m: Awaited<ReturnType<typeof load>>;
async function load() {
  vi.doMock('../config', () => ({ SERVICE_BASE_URL: service.url }));
  const store = await import('../store/store');
  const { MessageList } = await import('../store/message-list');
  const { applyEvent } = await import('./apply');
  const { botStatusText } = await import('../text/labels');
  return { ...store, MessageList, applyEvent, botStatusText };
}

beforeEach(async () => {
  service.reset();
  localStorage.clear();
  vi.resetModules();
  m = await load();
  m.update(() => ({
    phase: 'ready',
    me: 'p1',
    workspace: { id: 'w', name: 'W', role: 'member' },
    bots: [{ ...bot('b1'), statusText: m.botStatusText('idle') }] as never,
    chats: [{ id: 'c1', kind: 'group', title: text('G'), members: ['b1', 'p1'], unread: 0 }],
    messages: m.MessageList.from([
      { id: 'm1', chatId: 'c1', author: 'b1', kind: 'text', text: text('Hal'), at: '09:00' },
      { id: 'm2', chatId: 'c1', author: 'b1', kind: 'steps', steps: [], at: '09:00' },
    ] as never),
    calls: [
      { id: 'k1', botId: 'b1', state: 'live', transcript: [{ who: 'bot', text: text('x') }] },
    ] as never,
    routines: [{ id: 'r1', botId: 'b1' }] as never,
    computers: [{ id: 'pc1', name: 'A' }] as never,
    browser: new Map([['pc1', { frame: null, control: null, maySteer: true }]]) as never,
  }));
});

const ev = (type: string, fields: Record<string, unknown> = {}) =>
  m.applyEvent({ type, ...fields });

describe('applyEvent', () => {
  it('grows and completes a text message; other kinds and unknown ids stay', () => {
    ev('message.delta', { id: 'm1', text: 'lo' });
    ev('message.delta', { id: 'm2', text: 'x' });
    ev('message.delta', { id: 'nope', text: 'x' });
    expect(m.get().messages.get('m1')).toMatchObject({ text: { de: 'Hallo', en: 'Hallo' } });
    expect(m.get().messages.get('m2')).not.toHaveProperty('text');
    expect(m.get().messages.toArray()).toHaveLength(2);
    ev('message.done', { id: 'm1', text: 'Hallo Welt' });
    expect(m.get().messages.get('m1')).toMatchObject({
      text: { de: 'Hallo Welt', en: 'Hallo Welt' },
    });
  });

  it('normalises created messages and counts them unread', () => {
    ev('message.created', {
      message: {
        id: 'm3',
        chatId: 'c1',
        author: 'b1',
        kind: 'text',
        text: text('Neu'),
        at: '2026-12-16T08:07:00Z',
      },
    });
    expect(m.get().messages.get('m3')).toMatchObject({ sentAt: '2026-12-16T08:07:00Z' });
    expect(m.get().messages.get('m3')?.at).toMatch(/^\d\d:\d\d$/);
    expect(m.get().chats[0].unread).toBe(1);
  });

  it('sets bot status with its text, and a later bot record keeps that status', () => {
    ev('bot.status', { botId: 'b1', status: 'live' });
    expect(m.get().bots[0]).toMatchObject({ status: 'live', statusText: { de: 'telefoniert' } });
    ev('bot.updated', { bot: { ...bot('b1', 'idle'), name: 'Neo' } });
    expect(m.get().bots[0]).toMatchObject({ name: 'Neo', status: 'live' });
    ev('bot.updated', { bot: bot('b2', 'waiting') });
    expect(m.get().bots[1].statusText.en).toBe('waiting for you');
  });

  it('removes bots, chats, routines and computers', () => {
    ev('routine.deleted', { id: 'r1' });
    expect(m.get().routines).toEqual([]);
    ev('computer.deleted', { id: 'pc1' });
    expect(m.get().computers).toEqual([]);
    ev('chat.deleted', { chatId: 'c1' });
    expect(m.get().chats).toEqual([]);
    expect(m.get().messages.toArray()).toEqual([]);
    ev('bot.deleted', { botId: 'b1', chatIds: [] });
    expect(m.get().bots).toEqual([]);
  });

  it('upserts chats, calls, routines and computers', () => {
    ev('chat.created', { chat: { id: 'c2', kind: 'group', title: text('Neu'), members: [] } });
    ev('call.updated', { call: { id: 'k1', state: 'done', transcript: [] } });
    ev('call.updated', { call: { id: 'k2', state: 'live' } });
    ev('routine.updated', { routine: { id: 'r2', botId: 'b1' } });
    ev('computer.updated', { computer: { id: 'pc1', name: 'B' } });
    const s = m.get();
    expect(s.chats.map((c) => [c.id, c.unread])).toEqual([
      ['c1', 0],
      ['c2', 0],
    ]);
    expect(s.calls.map((c) => c.id)).toEqual(['k2', 'k1']);
    expect(s.calls[1]).toMatchObject({ state: 'done', transcript: [{ who: 'bot' }] });
    expect(s.routines.map((r) => r.id)).toEqual(['r1', 'r2']);
    expect(s.computers[0].name).toBe('B');
  });

  it('keeps the last 400 terminal lines and drops frames of browsers never opened', () => {
    for (let i = 0; i < 401; i += 1)
      ev('computer.output', { computerId: 'pc1', jobId: 'j', stream: 'out', data: `${i}` });
    const lines = m.get().terminal.get('pc1') ?? [];
    expect(lines).toHaveLength(400);
    expect(lines[0].data).toBe('1');
    ev('browser.frame', { computerId: 'pc1', frame: { url: 'https://a' } });
    ev('browser.control', { computerId: 'pc1', control: { by: 'p1' } });
    ev('browser.frame', { computerId: 'pc9', frame: { url: 'https://b' } });
    expect(m.get().browser.get('pc1')).toMatchObject({
      frame: { url: 'https://a' },
      control: { by: 'p1' },
      maySteer: true,
    });
    expect(m.get().browser.has('pc9')).toBe(false);
  });

  it('coalesces ten vault events into one reload', async () => {
    service.on('GET', '/api/vault', { body: { entries: [{ id: 'v1', name: 'KEY' }] } });
    for (let i = 0; i < 10; i += 1) ev('vault.changed');
    await eventually(() => expect(m.get().vault).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 200));
    expect(service.requests.filter((r) => r.path === '/api/vault')).toHaveLength(1);
  });

  it('reloads spend for admins only', async () => {
    service.on('GET', '/api/spend', { body: { eur: 80, limitEur: 100 } });
    ev('spend.changed');
    await new Promise((r) => setTimeout(r, 100));
    expect(service.requests).toHaveLength(0);
    m.update((s) => ({ workspace: { ...s.workspace!, role: 'admin' } }));
    ev('spend.changed');
    await eventually(() => expect(m.get().spend).toEqual({ ok: true, eur: 80, limitEur: 100 }));
  });

  it('reloads memories only for bots whose list is loaded, once per bot', async () => {
    service.on('GET', '/api/bots/b1/memories', { body: { memories: [{ id: 'mem1' }] } });
    ev('memory.changed', { botId: 'b2' });
    m.update(() => ({ memories: new Map([['b1', []]]) }));
    ev('memory.changed', { botId: 'b1' });
    ev('memory.changed', { botId: 'b1' });
    await eventually(() => expect(m.get().memories.get('b1')).toHaveLength(1));
    expect(service.requests.map((r) => r.path)).toEqual(['/api/bots/b1/memories']);
  });

  it('runs the reload it was given on a refresh event', () => {
    const reload = vi.fn();
    m.applyEvent({ type: 'refresh' }, reload);
    m.applyEvent({ type: 'refresh.later' }, reload);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('ignores unknown types and malformed events', () => {
    const before = m.get();
    ev('something.new', { id: 'x' });
    ev('message.created', { message: null });
    expect(m.get()).toBe(before);
  });
});
