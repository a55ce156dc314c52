// Calls and their transcripts: only the people in the call's chat read the transcript, in the
// bootstrap, in GET /api/calls/{id} and in "call.updated"; everyone else gets the record with
// hasTranscript false and an empty transcript.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';
import { botRecord, callRecord, chatRecord } from '../support/records';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let ada: Account;
let ben: Account;
let eve: Account;

const transcript = [
  { who: 'bot', text: { de: 'Guten Tag, hier spricht Fon.', en: 'Good day, this is Fon.' } },
  { who: 'other', text: { de: 'Hallo!', en: 'Hello!' } },
];

function call(id: string, chatId: string | undefined): Json {
  const record: Json = callRecord({
    id,
    botId: 'bot_fon',
    chatId: chatId ?? '',
    counterpart: 'Druckerei Hahn',
    number: '+49 30 1234567',
    hasTranscript: true,
    transcript,
  });
  if (chatId === undefined) delete record.chatId;
  return record;
}

beforeAll(async () => {
  cloud = await TestCloud.start();
  ada = await cloud.account('ada@example.test', 'Ada Lovelace');
  ben = await cloud.member(ada, 'ben@example.test', 'Ben Okafor');
  eve = await cloud.account('eve@example.test', 'Eve Other');
  const ws = ada.workspaceId;
  await cloud.record(ws, 'bot', botRecord('bot_fon', 'Fon'));
  await cloud.record(ws, 'chat', chatRecord('chat_ada', 'bot', 'Fon', ['bot_fon', ada.personId]));
  await cloud.record(
    ws,
    'chat',
    chatRecord('chat_team', 'group', 'Team', [ada.personId, 'bot_fon']),
  );
  await cloud.record(ws, 'call', call('call_direct', 'chat_ada'));
  await cloud.record(ws, 'call', call('call_group', 'chat_team'));
  await cloud.record(ws, 'call', call('call_none', undefined));
});

afterAll(async () => {
  await cloud?.dispose();
});

const cases: Array<[string, () => Account, Record<string, boolean>]> = [
  [
    'the person of the direct chat',
    () => ada,
    { call_direct: true, call_group: true, call_none: false },
  ],
  ['a member outside it', () => ben, { call_direct: false, call_group: true, call_none: false }],
];

function expectAudience(record: Json, readsIt: boolean) {
  expect(record.hasTranscript).toBe(readsIt);
  expect(record.transcript).toEqual(readsIt ? transcript : []);
  expect(record.counterpart).toBe('Druckerei Hahn');
}

describe('the transcript audience', () => {
  it.each(cases)('in the bootstrap of %s', async (_, who, expected) => {
    const boot = await cloud.call<Json>(who(), 'GET', '/api/bootstrap');
    const calls = boot.body.calls as Json[];
    expect(calls.map((c) => c.id).sort()).toEqual(Object.keys(expected).sort());
    for (const c of calls) expectAudience(c, expected[c.id]);
  });

  it.each(cases)('in GET /api/calls/{id} for %s', async (_, who, expected) => {
    for (const [id, readsIt] of Object.entries(expected)) {
      const answer = await cloud.call<Json>(who(), 'GET', `/api/calls/${id}`);
      expect(answer.status).toBe(200);
      expectAudience(answer.body.call, readsIt);
    }
  });

  it("in call.updated: the chat's person gets the transcript, the other member does not", async () => {
    const adas = await cloud.events(ada);
    const bens = await cloud.events(ben);
    const changed = { ...call('call_direct', 'chat_ada'), seconds: 42 };
    await cloud.record(ada.workspaceId, 'call', changed);
    const isIt = (e: Json) => e.type === 'call.updated' && e.call.id === 'call_direct';
    const forAda = await adas.waitFor(isIt);
    const forBen = await bens.waitFor(isIt);
    expectAudience(forAda.call as Json, true);
    expectAudience(forBen.call as Json, false);
    expect((forBen.call as Json).seconds).toBe(42);
    // A call without a chat reaches everyone without its transcript.
    await cloud.record(ada.workspaceId, 'call', { ...call('call_none', undefined), seconds: 7 });
    const noneIt = (e: Json) => e.type === 'call.updated' && e.call.id === 'call_none';
    expectAudience((await adas.waitFor(noneIt)).call as Json, false);
    expectAudience((await bens.waitFor(noneIt)).call as Json, false);
    adas.close();
    bens.close();
  });

  it('answers 404 for a call of another workspace and for an unknown one', async () => {
    expect((await cloud.call(eve, 'GET', '/api/calls/call_direct')).status).toBe(404);
    expect((await cloud.call(ada, 'GET', '/api/calls/call_missing')).status).toBe(404);
  });
});
