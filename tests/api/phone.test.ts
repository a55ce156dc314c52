// Phone numbers without telephony: this cloud is connected to no provider, so every phone path
// says so with 503 "no_telephony" once the request itself is in order, and nothing changes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';
import { botRecord } from '../support/records';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let ada: Account;
let ben: Account;

beforeAll(async () => {
  cloud = await TestCloud.start();
  ada = await cloud.account('ada@example.test', 'Ada Lovelace');
  ben = await cloud.member(ada, 'ben@example.test', 'Ben Okafor');
  await cloud.record(ada.workspaceId, 'bot', botRecord('bot_plain', 'Nova'));
  await cloud.record(
    ada.workspaceId,
    'bot',
    botRecord('bot_line', 'Fon', {
      phone: { number: '+49 30 1234567', numberId: 7, inbound: false, ownerId: ada.personId },
    }),
  );
});

afterAll(async () => {
  await cloud?.dispose();
});

describe('without telephony', () => {
  it.each([
    ['GET', '/api/phone/numbers', undefined],
    ['POST', '/api/bots/bot_plain/phone', { numberId: 1 }],
    ['PATCH', '/api/bots/bot_line/phone', { inbound: true }],
    ['PATCH', '/api/bots/bot_line/phone', { numberId: 2 }],
    ['DELETE', '/api/bots/bot_line/phone', undefined],
  ])('%s %s answers 503 no_telephony', async (method, path, body) => {
    const answer = await cloud.call<Json>(ada, method, path, body);
    expect(answer.status).toBe(503);
    expect(answer.body.error).toBe('no_telephony');
  });

  it('changes no bot: the seeded number stays as it was', async () => {
    const boot = await cloud.call<Json>(ada, 'GET', '/api/bootstrap');
    const bots = boot.body.bots as Json[];
    expect(bots.find((b) => b.id === 'bot_line')?.phone).toMatchObject({ numberId: 7 });
    expect(bots.find((b) => b.id === 'bot_plain')?.phone).toBeUndefined();
  });

  it.each([
    ['an unknown bot', () => ada, 'POST', '/api/bots/bot_none/phone', { numberId: 1 }, 404],
    [
      'a number given as text',
      () => ada,
      'POST',
      '/api/bots/bot_plain/phone',
      { numberId: '1' },
      400,
    ],
    ['neither inbound nor numberId', () => ada, 'PATCH', '/api/bots/bot_line/phone', {}, 400],
    ['a number of someone else', () => ben, 'DELETE', '/api/bots/bot_line/phone', undefined, 403],
    ['no session', () => null, 'GET', '/api/phone/numbers', undefined, 401],
  ])('refuses %s before asking the telephony', async (_, who, method, path, body, status) => {
    const answer = await cloud.call<Json>(who(), method, path, body);
    expect(answer.status).toBe(status);
  });
});
