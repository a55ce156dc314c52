// Follow-ups over real HTTP: seen by those who see their chat (GET, DELETE, followup.changed),
// kept across a restart, and fired by the cloud's timer once the clock passes their time: a
// "followup" message in the chat, the follow-up gone, and the bot answering its note.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let model: FakeModelServer;
let ada: Account;
let ben: Account;
let botId: string;
let adaChat: string;
let group: string;
const key = 'sk-followup-test-0001';
const hours = (n: number) => new Date(Date.now() + n * 3600_000).toISOString();

beforeAll(async () => {
  model = await startFakeModel({ keys: [key], reply: () => 'Ich melde mich wie versprochen.' });
  cloud = await TestCloud.start({ env: { MURRA_PROVIDER_URL_ANTHROPIC: model.url } });
  ada = await cloud.account('ada@example.test', 'Ada Lovelace');
  ben = await cloud.member(ada, 'ben@example.test', 'Ben Okafor');
  expect((await cloud.call(ada, 'PUT', '/api/keys/anthropic', { key })).status).toBe(200);
  const created = await cloud.call<Json>(ada, 'POST', '/api/bots', { name: 'Nova' });
  botId = created.body.bot.id;
  adaChat = created.body.chat.id;
  group = (await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Team', bots: [botId] })).body
    .chat.id;
});

afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});

const ids = async (who: Account) =>
  (
    (await cloud.call<Json>(who, 'GET', `/api/bots/${botId}/followups`)).body.followups as Json[]
  ).map((f) => f.id);

describe('follow-ups', () => {
  it('belong to those who see their chat, in GET, DELETE and followup.changed', async () => {
    const bens = await cloud.events(ben);
    const adas = await cloud.events(ada);
    const ws = ada.workspaceId;
    await cloud.record(ws, 'followup', {
      id: 'fu_direct',
      botId,
      chatId: adaChat,
      dueAt: hours(30),
      note: 'Angebot nachfassen',
    });
    await cloud.record(ws, 'followup', {
      id: 'fu_group',
      botId,
      chatId: group,
      dueAt: hours(20),
      note: 'Launch prüfen',
    });
    const changed = (e: Json) => e.type === 'followup.changed' && e.botId === botId;
    await bens.waitFor(changed);
    await adas.waitFor(() => adas.events.filter(changed).length === 2);
    expect(bens.events.filter(changed)).toHaveLength(1);

    const list = (await cloud.call<Json>(ada, 'GET', `/api/bots/${botId}/followups`)).body;
    expect(list.followups[0]).toEqual({
      id: 'fu_group',
      botId,
      chatId: group,
      note: 'Launch prüfen',
      dueAt: expect.any(String),
    });
    expect(await ids(ada)).toEqual(['fu_group', 'fu_direct']);
    expect(await ids(ben)).toEqual(['fu_group']);
    expect((await cloud.call(ben, 'DELETE', '/api/followups/fu_direct')).status).toBe(404);
    expect((await cloud.call(ben, 'DELETE', '/api/followups/fu_group')).status).toBe(200);
    await bens.waitFor(() => bens.events.filter(changed).length === 2);
    expect((await cloud.call(ada, 'DELETE', '/api/followups/fu_direct')).status).toBe(200);
    expect(await ids(ada)).toEqual([]);
    bens.close();
    adas.close();
  });

  it('survives a restart and fires when the clock passes it', async () => {
    await cloud.record(ada.workspaceId, 'followup', {
      id: 'fu_later',
      botId,
      chatId: adaChat,
      dueAt: hours(2),
      note: 'Frag Ada nach dem Vertrag',
    });
    await cloud.restart();
    expect(await ids(ada)).toEqual(['fu_later']);
    const events = await cloud.events(ada);
    const before = model.completions().length;
    await cloud.moveClock(3 * 3600);
    const card = await events.waitFor(
      (e) => e.type === 'message.created' && (e.message as Json).kind === 'followup',
    );
    expect(card.message).toMatchObject({
      chatId: adaChat,
      author: 'system',
      botId,
      note: 'Frag Ada nach dem Vertrag',
    });
    const done = await events.waitFor((e) => e.type === 'message.done');
    expect(done.text).toBe('Ich melde mich wie versprochen.');
    events.close();
    expect(await ids(ada)).toEqual([]);
    const request = model.completions()[before].body as Json;
    expect(JSON.stringify(request.messages)).toContain('Frag Ada nach dem Vertrag');
    expect(model.completions()).toHaveLength(before + 1);
  });

  it('go with their chat', async () => {
    const doomed = (
      await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Kurz', bots: [botId] })
    ).body.chat.id;
    await cloud.record(ada.workspaceId, 'followup', {
      id: 'fu_doomed',
      botId,
      chatId: doomed,
      dueAt: hours(1),
      note: 'Nie',
    });
    expect(await ids(ada)).toContain('fu_doomed');
    expect((await cloud.call(ada, 'DELETE', `/api/chats/${doomed}`)).status).toBe(200);
    // A chat of the same id made again does not bring the follow-up back.
    await cloud.record(ada.workspaceId, 'chat', {
      id: doomed,
      kind: 'group',
      title: { de: 'Neu', en: 'New' },
      members: [ada.personId, botId],
    });
    expect(await ids(ada)).not.toContain('fu_doomed');
  });
});
