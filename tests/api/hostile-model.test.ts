// Model servers that answer with hostile JSON or echo the key they were sent: the cloud keeps
// running, turns what it cannot read into a note and never shows the key.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let model: FakeModelServer;
let owner: Account;
let member: Account;
// A long key, as some servers hand out; anything longer than the old cut of a detail.
const key = Array.from(
  { length: 400 },
  (_, i) => 'abcdefghijklmnopqrstuvwxyz0123456789'[(i * 7) % 36],
).join('');

beforeAll(async () => {
  model = await startFakeModel({ keys: [key], models: ['tiny'] });
  cloud = await TestCloud.start();
  owner = await cloud.account('owner@hostile.test', 'Olga Owner');
  member = await cloud.member(owner, 'member@hostile.test', 'Max Member');
  const saved = await cloud.call(owner, 'PUT', '/api/keys/custom', {
    key,
    baseUrl: `${model.url}/v1`,
  });
  expect(saved.status).toBe(200);
});

afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});

/** A direct chat of the plain member with a new bot on the custom server; answers the note. */
async function noteFor(behaviour: FakeModelServer['options']['behaviour'], name: string) {
  model.options.behaviour = behaviour;
  const created = await cloud.call<Json>(member, 'POST', '/api/bots', {
    name,
    model: 'custom/tiny',
  });
  expect(created.status).toBe(201);
  const chatId = created.body.chat.id as string;
  const events = await cloud.events(member);
  const posted = await cloud.call(member, 'POST', `/api/chats/${chatId}/messages`, {
    text: 'hallo',
  });
  expect(posted.status).toBe(201);
  const note = await events.waitFor(
    (e) => e.type === 'message.created' && (e.message as Json).kind === 'note',
    20000,
  );
  events.close();
  return { note: note.message as Json, chatId };
}

describe('a model server that answers with JSON nested 100,000 levels deep', () => {
  it.each([
    ['in a stream line', 'deep-stream' as const, 'DeepLine'],
    ['in an error body', 'deep-error' as const, 'DeepBody'],
  ])('%s gets a note and the cloud answers the next request', async (_label, behaviour, name) => {
    const { note, chatId } = await noteFor(behaviour, name);
    expect(note.text.en).toContain(name);
    expect(JSON.stringify(note).length).toBeLessThan(4000);
    const next = await cloud.call<Json>(member, 'GET', `/api/chats/${chatId}/messages`);
    expect(next.status).toBe(200);
    expect(next.body.messages.map((m: Json) => m.kind)).toEqual(['text', 'note']);
    expect((await cloud.call(member, 'GET', '/api/bootstrap')).status).toBe(200);
  });
});

describe('a model server that echoes a long key in its error', () => {
  it('leaves a note whose detail shows no part of the key, to a plain member', async () => {
    const { note, chatId } = await noteFor('echo-key', 'Echo');
    expect(note.detail).toContain('HTTP 401');
    expect(note.detail).toContain('Incorrect API key provided');
    const seen = await cloud.call<Json>(member, 'GET', `/api/chats/${chatId}/messages`);
    const detail = seen.body.messages.at(-1).detail as string;
    // Not the key, nor any stretch of 16 characters of it.
    for (let i = 0; i + 16 <= key.length; i += 8)
      expect(detail).not.toContain(key.slice(i, i + 16));
    expect(Buffer.byteLength(detail)).toBeLessThanOrEqual(2048);
  });
});
