// Text the cloud accepts is strict UTF-8 and not blank: encoded surrogates, overlong forms and
// code points beyond U+10FFFF are refused as "invalid_text", names, titles and messages of NUL
// bytes as empty, on every way in (a form, JSON bodies) and nothing of them is stored.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let ada: Account;
let groupId: string;

// Each bad text as raw bytes; NUL-only is valid UTF-8 but empty once trimmed.
const badTexts: Array<[string, Buffer, string]> = [
  ['an encoded surrogate', Buffer.from([0xed, 0xa0, 0x80]), 'invalid_text'],
  ['an overlong form', Buffer.from([0xc0, 0xaf]), 'invalid_text'],
  ['a code point beyond U+10FFFF', Buffer.from([0xf4, 0x90, 0x80, 0x80]), 'invalid_text'],
  ['NUL bytes only', Buffer.from('\\u0000\\u0000'), 'invalid_request'],
];

/** Sends a JSON body with `bad` spliced in raw where "@BAD@" stands. */
async function rawJson(method: string, route: string, template: string, bad: Buffer) {
  const [before, after] = template.split('@BAD@');
  const answer = await fetch(cloud.url + route, {
    method,
    headers: {
      'content-type': 'application/json',
      authorization: `Bearer ${ada.token}`,
      'x-murra-workspace': ada.workspaceId,
    },
    body: new Uint8Array(Buffer.concat([Buffer.from(before), bad, Buffer.from(after)])),
  });
  const body = (await answer.json()) as Json;
  return { status: answer.status, body };
}

beforeAll(async () => {
  cloud = await TestCloud.start();
  ada = await cloud.account('ada@text.test', 'Ada Lovelace');
  const group = await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Team' });
  groupId = group.body.chat.id;
});

afterAll(async () => {
  await cloud?.dispose();
});

describe.each(badTexts)('%s', (_label, bad, code) => {
  it('is refused as a name on the registration page and no account is made', async () => {
    const email = `reg-${bad.toString('hex')}@text.test`;
    const name = bad[0] === 0x5c ? '%00%00' : [...bad].map((b) => `%${b.toString(16)}`).join('');
    const post = (body: string) =>
      fetch(`${cloud.url}/auth/register`, {
        method: 'POST',
        headers: { 'content-type': 'application/x-www-form-urlencoded' },
        body,
      });
    const refused = await post(`name=${name}&email=${encodeURIComponent(email)}`);
    expect(refused.status).toBe(400);
    // The address is still free.
    const created = await post(`name=Grace&email=${encodeURIComponent(email)}`);
    expect(created.status).toBe(201);
  });

  it('is refused as a message and nothing is stored', async () => {
    const answer = await rawJson('POST', `/api/chats/${groupId}/messages`, '{"text":"@BAD@"}', bad);
    expect(answer).toMatchObject({ status: 400, body: { error: code } });
    const stored = await cloud.call<Json>(ada, 'GET', `/api/chats/${groupId}/messages`);
    expect(stored.body.messages).toEqual([]);
  });

  it('is refused as a bot name and a group title, and neither is made', async () => {
    const bot = await rawJson('POST', '/api/bots', '{"name":"@BAD@"}', bad);
    expect(bot.status).toBe(400);
    expect(bot.body.error).toBe(code);
    const group = await rawJson('POST', '/api/chats', '{"title":"@BAD@"}', bad);
    expect(group).toMatchObject({ status: 400, body: { error: code } });
    const renamed = await rawJson('PATCH', `/api/chats/${groupId}`, '{"title":"@BAD@"}', bad);
    expect(renamed).toMatchObject({ status: 400, body: { error: code } });
    const boot = await cloud.call<Json>(ada, 'GET', '/api/bootstrap');
    expect(boot.body.bots).toEqual([]);
    expect(boot.body.chats.map((c: Json) => c.title.de)).toEqual(['Team']);
  });
});

describe('surrogates written as JSON escapes', () => {
  it.each(['\\ud800', '\\udfff', '\\ud800x'])('%s is refused as invalid text', async (escape) => {
    const answer = await rawJson(
      'POST',
      `/api/chats/${groupId}/messages`,
      `{"text":"a${escape}@BAD@"}`,
      Buffer.alloc(0),
    );
    expect(answer).toMatchObject({ status: 400, body: { error: 'invalid_text' } });
  });
});
