// Approvals over real HTTP: decided once, only by the named decider, expired by the cloud's
// clock, refused deciders told the true state, and the outcome handed back to the bot.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { TestCloud, type Account } from '../support/cloud';
import { approvalRecord } from '../support/records';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let model: FakeModelServer;
let ada: Account;
let ben: Account;
let botId: string;
let groupId: string;
let seq = 0;
const key = 'sk-approval-test-1';

async function seedApproval(extra: Json = {}): Promise<Json> {
  seq += 1;
  const record = approvalRecord({
    id: `msg_appr_${seq}`,
    chatId: groupId,
    author: botId,
    approvalId: `apr_${seq}`,
    title: { de: 'Befehl ausführen', en: 'Run command' },
    body: 'rm -rf build',
    destructive: true,
    ...extra,
  });
  await cloud.record(ada.workspaceId, 'message', record);
  return record;
}

beforeAll(async () => {
  model = await startFakeModel({ keys: [key], reply: () => 'Mache ich.' });
  cloud = await TestCloud.start({
    env: {
      MURRA_PROVIDER_URL_ANTHROPIC: model.url,
      MURRA_APPROVAL_SECONDS: '3600',
    },
  });
  ada = await cloud.account('ada@example.test', 'Ada Lovelace');
  ben = await cloud.member(ada, 'ben@example.test', 'Ben Okafor');
  await cloud.call(ada, 'PUT', '/api/keys/anthropic', { key });
  botId = (await cloud.call<Json>(ada, 'POST', '/api/bots', { name: 'Nova' })).body.bot.id;
  groupId = (await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Ops', bots: [botId] }))
    .body.chat.id;
});

afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});

describe('deciding', () => {
  it('lets the named decider approve, tells everyone, and hands the outcome to the bot', async () => {
    const approval = await seedApproval({ decider: ada.personId });
    const benEvents = await cloud.events(ben);
    const answer = await cloud.call<Json>(ada, 'POST', `/api/approvals/${approval.approvalId}`, {
      decision: 'approve',
    });
    expect(answer.status).toBe(200);
    const updated = await benEvents.waitFor((e) => e.type === 'message.updated');
    expect(updated.message).toMatchObject({
      id: approval.id,
      state: 'approved',
      decidedBy: ada.personId,
    });
    // The bot goes on through its model, with the decision as the newest turn.
    await benEvents.waitFor((e) => e.type === 'message.done');
    benEvents.close();
    const request = model.completions().at(-1)!.body as Json;
    expect(request.messages.at(-1).content).toContain('approved your request "Run command"');
  });

  it('refuses anyone but the named decider and sends them the true state', async () => {
    const approval = await seedApproval({ decider: ada.personId });
    const benEvents = await cloud.events(ben);
    const refused = await cloud.call<Json>(ben, 'POST', `/api/approvals/${approval.approvalId}`, {
      decision: 'approve',
    });
    expect([refused.status, refused.body.error]).toEqual([403, 'forbidden']);
    const truth = await benEvents.waitFor((e) => e.type === 'message.updated');
    expect(truth.message).toMatchObject({ id: approval.id, state: 'pending' });
    benEvents.close();
  });

  it('lets any member decide when no decider is named, once; the second answers 409', async () => {
    const approval = await seedApproval();
    const first = await cloud.call<Json>(ben, 'POST', `/api/approvals/${approval.approvalId}`, {
      decision: 'decline',
    });
    expect(first.body.message).toMatchObject({ state: 'declined', decidedBy: ben.personId });
    const adaEvents = await cloud.events(ada);
    const second = await cloud.call<Json>(ada, 'POST', `/api/approvals/${approval.approvalId}`, {
      decision: 'approve',
    });
    expect([second.status, second.body.error]).toEqual([409, 'already_decided']);
    const truth = await adaEvents.waitFor(
      (e) => e.type === 'message.updated' && (e.message as Json).id === approval.id,
    );
    expect(truth.message).toMatchObject({ state: 'declined', decidedBy: ben.personId });
    adaEvents.close();
  });

  it.each([['maybe'], [''], [undefined]])('refuses the decision %j', async (decision) => {
    const approval = await seedApproval();
    const answer = await cloud.call(ada, 'POST', `/api/approvals/${approval.approvalId}`, {
      decision,
    });
    expect(answer.status).toBe(400);
  });

  it('answers 404 for an unknown approval', async () => {
    expect(
      (await cloud.call(ada, 'POST', '/api/approvals/apr_none', { decision: 'approve' })).status,
    ).toBe(404);
  });
});

describe('expiry', () => {
  it('expires open approvals on the moved clock, announces it, and then answers 409 expired', async () => {
    const approval = await seedApproval({ decider: ada.personId });
    const events = await cloud.events(ben);
    await cloud.moveClock(3601);
    const expired = await events.waitFor(
      (e) => e.type === 'message.updated' && (e.message as Json).id === approval.id,
    );
    expect((expired.message as Json).state).toBe('expired');
    events.close();
    const late = await cloud.call<Json>(ada, 'POST', `/api/approvals/${approval.approvalId}`, {
      decision: 'approve',
    });
    expect([late.status, late.body.error]).toEqual([409, 'expired']);
  });
});
