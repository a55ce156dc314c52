// Who may delete a group: its first person member (whoever started it), owners and admins;
// everyone else gets 403 and the group stays.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let owner: Account;
let admin: Account;
let starter: Account;
let other: Account;

beforeAll(async () => {
  cloud = await TestCloud.start();
  owner = await cloud.account('olga@example.test', 'Olga Owner');
  admin = await cloud.member(owner, 'adam@example.test', 'Adam Admin', 'admin');
  starter = await cloud.member(owner, 'sam@example.test', 'Sam Starter');
  other = await cloud.member(owner, 'mo@example.test', 'Mo Member');
});

afterAll(async () => {
  await cloud?.dispose();
});

let bots = 0;

async function groupBy(who: Account): Promise<string> {
  bots += 1;
  const bot = await cloud.call<Json>(owner, 'POST', '/api/bots', { name: `Bot${bots}` });
  const answer = await cloud.call<Json>(who, 'POST', '/api/chats', {
    title: 'Launch',
    bots: [bot.body.bot.id],
  });
  expect(answer.status).toBe(201);
  return answer.body.chat.id;
}

describe('deleting a group', () => {
  it.each([
    ['its starter, a plain member', () => starter, 200],
    ['an owner', () => owner, 200],
    ['an admin', () => admin, 200],
    ['another plain member', () => other, 403],
  ])('of a member is open to %s', async (_, who, status) => {
    const id = await groupBy(starter);
    const answer = await cloud.call<Json>(who(), 'DELETE', `/api/chats/${id}`);
    expect(answer.status).toBe(status);
    const boot = await cloud.call<Json>(starter, 'GET', '/api/bootstrap');
    const still = (boot.body.chats as Json[]).some((c) => c.id === id);
    expect(still).toBe(status !== 200);
  });

  it('follows the first person member, not whoever changed the group last', async () => {
    const id = await groupBy(owner);
    expect((await cloud.call(other, 'PATCH', `/api/chats/${id}`, { title: 'Neu' })).status).toBe(
      200,
    );
    expect((await cloud.call(other, 'DELETE', `/api/chats/${id}`)).status).toBe(403);
    expect((await cloud.call(starter, 'DELETE', `/api/chats/${id}`)).status).toBe(403);
    expect((await cloud.call(owner, 'DELETE', `/api/chats/${id}`)).status).toBe(200);
  });
});
