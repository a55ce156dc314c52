// The vault over real HTTP: entries checked whole before anything is stored, who may change
// them, the 100-entry limit, and a value that is sealed at rest and found nowhere else: not in
// any answer, event, log line or file, while command output from the real runner shows
// "[TRESOR:NAME]" in its place, also after a restart.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account, type EventStream, type StreamEvent } from '../support/cloud';
import { botRecord } from '../support/records';
import { startRunner, type RunnerProcess } from '../support/runner';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let owner: Account;
let admin: Account;
let member: Account;
let other: Account;
let stream: EventStream;
const runners: RunnerProcess[] = [];

beforeAll(async () => {
  cloud = await TestCloud.start();
  owner = await cloud.account('owner@example.test', 'Olga Owner');
  admin = await cloud.member(owner, 'admin@example.test', 'Ari Admin', 'admin');
  member = await cloud.member(owner, 'member@example.test', 'Max Member');
  other = await cloud.member(owner, 'other@example.test', 'Oda Other');
  await cloud.record(owner.workspaceId, 'bot', botRecord('bot_kim', 'Kim'));
  await cloud.record(owner.workspaceId, 'bot', botRecord('bot_ray', 'Ray'));
  stream = await cloud.events(owner);
});

afterEach(() => {
  for (const runner of runners.splice(0)) runner.kill9();
});

afterAll(async () => {
  stream?.close();
  await cloud?.dispose();
});

let counter = 0;
const uniqueName = () => `ENTRY_${++counter}`;

function create(who: Account, fields: Json) {
  return cloud.call<Json>(who, 'POST', '/api/vault', {
    name: uniqueName(),
    value: 'tok-12345678',
    ...fields,
  });
}

async function listed(): Promise<Json[]> {
  return (await cloud.call<Json>(owner, 'GET', '/api/vault')).body.entries;
}

describe('creating an entry', () => {
  it('answers the public entry and keeps the value out of it', async () => {
    const answer = await cloud.call<Json>(member, 'POST', '/api/vault', {
      name: 'GITHUB_TOKEN',
      value: 'ghp_created-by-member',
      note: '  GitHub, read only  ',
      ask: false,
      botIds: ['bot_kim', 'bot_kim'],
    });
    expect(answer.status).toBe(201);
    expect(answer.body.entry).toMatchObject({
      name: 'GITHUB_TOKEN',
      note: 'GitHub, read only',
      ask: false,
      botIds: ['bot_kim'],
      createdBy: member.personId,
      lastUsedAt: null,
      lastUsedBy: null,
    });
    expect(JSON.stringify(answer.body)).not.toContain('ghp_created');
    expect((await listed()).map((e) => e.name)).toContain('GITHUB_TOKEN');
  });

  it.each([
    ['a lower-case name', { name: 'github_token' }, 400, 'invalid_name'],
    ['a one-letter name', { name: 'A' }, 400, 'invalid_name'],
    ['a name with a leading digit', { name: '1TOKEN' }, 400, 'invalid_name'],
    ['a name with a leading _', { name: '_TOKEN' }, 400, 'invalid_name'],
    ['a 65-character name', { name: 'A'.repeat(65) }, 400, 'invalid_name'],
    ['no name', { name: undefined }, 400, 'invalid_name'],
    ['PATH', { name: 'PATH' }, 400, 'reserved_name'],
    ['a MURRA_ name', { name: 'MURRA_KEY' }, 400, 'reserved_name'],
    ['a taken name', { name: 'GITHUB_TOKEN' }, 409, 'name_taken'],
    ['a 3-character value', { value: 'abc' }, 400, 'invalid_value'],
    ['an 8001-character value', { value: 'x'.repeat(8001) }, 400, 'invalid_value'],
    ['a value with NUL', { value: 'ab\u0000cdef' }, 400, 'invalid_value'],
    ['no value', { value: undefined }, 400, 'invalid_value'],
    ['a 201-character note', { note: 'n'.repeat(201) }, 400, 'invalid_request'],
    ['a bot of no one', { botIds: ['bot_nobody'] }, 400, 'invalid_request'],
    ['botIds not a list', { botIds: 'bot_kim' }, 400, 'invalid_request'],
  ])('refuses %s and stores nothing', async (_, fields, status, code) => {
    const before = await listed();
    const answer = await create(member, fields);
    expect(answer.status).toBe(status);
    expect(answer.body.error).toBe(code);
    expect(await listed()).toEqual(before);
  });

  it('takes exactly 8000 characters, counted as characters', async () => {
    expect((await create(member, { value: 'ä'.repeat(8000) })).status).toBe(201);
  });
});

describe('changing and deleting', () => {
  let entry: Json;

  beforeAll(async () => {
    entry = (await create(other, { botIds: ['bot_kim', 'bot_ray'] })).body.entry;
  });

  it.each([
    ['another member', () => member, 403],
    ['the creator', () => other, 200],
    ['an admin', () => admin, 200],
    ['an owner', () => owner, 200],
  ])('lets %s edit: %s', async (_, who, status) => {
    const answer = await cloud.call<Json>(who(), 'PATCH', `/api/vault/${entry.id}`, {
      note: 'changed',
    });
    expect(answer.status).toBe(status);
  });

  it('keeps the name and value unless a new value is given, and refuses a bad change whole', async () => {
    const bad = await cloud.call<Json>(other, 'PATCH', `/api/vault/${entry.id}`, {
      note: 'half',
      value: 'no',
    });
    expect(bad.body.error).toBe('invalid_value');
    const now = (await listed()).find((e) => e.id === entry.id)!;
    expect(now.note).toBe('changed');
    const answer = await cloud.call<Json>(other, 'PATCH', `/api/vault/${entry.id}`, {
      name: 'RENAMED',
      ask: false,
      botIds: ['bot_ray'],
    });
    expect(answer.body.entry).toMatchObject({ name: entry.name, ask: false, botIds: ['bot_ray'] });
  });

  it('answers 404 for an unknown entry and 403 for a delete by another member', async () => {
    expect((await cloud.call(owner, 'DELETE', '/api/vault/vlt_nothing')).status).toBe(404);
    const refused = await cloud.call<Json>(member, 'DELETE', `/api/vault/${entry.id}`);
    expect(refused.status).toBe(403);
    expect((await listed()).some((e) => e.id === entry.id)).toBe(true);
  });

  it('sends vault.changed for every change and removes a deleted bot from every entry', async () => {
    const from = stream.events.length;
    const kept = (await create(member, { botIds: ['bot_ray', 'bot_kim'] })).body.entry;
    expect((await cloud.call(owner, 'DELETE', '/api/bots/bot_ray')).status).toBe(200);
    await stream.waitFor((e) => stream.events.indexOf(e) >= from && e.type === 'bot.deleted');
    // The entries' change may be announced just after the bot's deletion.
    const changes = () => stream.events.slice(from).filter((e) => e.type === 'vault.changed');
    await stream.waitFor(() => changes().length >= 2);
    const entries = await listed();
    expect(entries.find((e) => e.id === kept.id)!.botIds).toEqual(['bot_kim']);
    expect(entries.some((e) => (e.botIds as string[]).includes('bot_ray'))).toBe(false);
    expect((await cloud.call(admin, 'DELETE', `/api/vault/${entry.id}`)).status).toBe(200);
    expect((await listed()).some((e) => e.id === entry.id)).toBe(false);
  });
});

describe('the limit', () => {
  it('answers the 101st entry with limit_reached', async () => {
    const room = await cloud.account('full@example.test', 'Fay Full');
    await cloud.records(
      room.workspaceId,
      'vault',
      Array.from({ length: 99 }, (_, i) => ({
        id: `vlt_seed${i}`,
        name: `SEEDED_${i}`,
        note: '',
        ask: true,
        botIds: [],
        createdBy: room.personId,
        value: `seeded-value-${i}`,
      })),
    );
    const hundredth = await cloud.call<Json>(room, 'POST', '/api/vault', {
      name: 'LAST_ONE',
      value: 'still-fits',
    });
    expect(hundredth.status).toBe(201);
    const refused = await cloud.call<Json>(room, 'POST', '/api/vault', {
      name: 'ONE_TOO_MANY',
      value: 'does-not-fit',
    });
    expect(refused.status).toBe(409);
    expect(refused.body.error).toBe('limit_reached');
    const entries = (await cloud.call<Json>(room, 'GET', '/api/vault')).body.entries;
    expect(entries).toHaveLength(100);
  });
});

function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const full = path.join(folder, name);
    return statSync(full).isDirectory() ? filesUnder(full) : [full];
  });
}

describe('a stored value', () => {
  const value = 'ghp_Vh7qSecretValue0815xyz';

  async function online(): Promise<string> {
    const made = await cloud.call<Json>(owner, 'POST', '/api/computers', { name: 'Box' });
    const id = made.body.computer.id as string;
    const from = stream.events.length;
    runners.push(startRunner({ url: cloud.url, key: made.body.token }));
    await stream.waitFor(
      (e: StreamEvent) =>
        stream.events.indexOf(e) >= from &&
        e.type === 'computer.updated' &&
        (e as Json).computer.id === id &&
        (e as Json).computer.status === 'online',
    );
    return id;
  }

  /** Runs a command that prints the value in two pieces; answers all its shown output. */
  async function printedInPieces(computerId: string, split: number): Promise<Json> {
    const command = `printf '%s' "${value.slice(0, split)}"; sleep 0.3; printf '%s\\n' "${value.slice(split)}"; echo done`;
    const job = await cloud.call<Json>(null, 'POST', '/dev/computers/run', {
      workspaceId: owner.workspaceId,
      computerId,
      command,
    });
    expect(job.body).toMatchObject({ finished: true, exitCode: 0 });
    const shown = stream.events
      .filter(
        (e: Json) =>
          e.type === 'computer.output' && e.jobId === job.body.jobId && e.stream !== 'cmd',
      )
      .map((e: Json) => e.data as string)
      .join('');
    return { tail: job.body.tail as string, shown };
  }

  it('is found nowhere and masked in command output, also after a restart', async () => {
    const created = await cloud.call<Json>(owner, 'POST', '/api/vault', {
      name: 'DEPLOY_TOKEN',
      value,
      botIds: ['bot_kim'],
    });
    expect(created.status).toBe(201);

    const computerId = await online();
    const first = await printedInPieces(computerId, 9);
    expect(first.shown).toBe('[TRESOR:DEPLOY_TOKEN]\ndone\n');
    expect(first.tail).toBe('[TRESOR:DEPLOY_TOKEN]\ndone\n');
    const cmdLines = stream.events.filter(
      (e: Json) => e.type === 'computer.output' && e.stream === 'cmd',
    ) as Json[];
    expect(cmdLines.length).toBeGreaterThan(0);
    const literal = await cloud.call<Json>(null, 'POST', '/dev/computers/run', {
      workspaceId: owner.workspaceId,
      computerId,
      command: `true ${value}`,
    });
    const shownCommand = await stream.waitFor(
      (e: Json) =>
        e.type === 'computer.output' && e.jobId === literal.body.jobId && e.stream === 'cmd',
    );
    expect(shownCommand.data).toBe('true [TRESOR:DEPLOY_TOKEN]');

    const seen = [
      JSON.stringify((await cloud.call(owner, 'GET', '/api/bootstrap')).body),
      JSON.stringify((await cloud.call(owner, 'GET', '/api/vault')).body),
      stream.raw(),
      cloud.log(),
    ];
    for (const text of seen) expect(text).not.toContain(value);
    for (const file of filesUnder(cloud.dataDir)) {
      expect(readFileSync(file).includes(Buffer.from(value)), file).toBe(false);
    }
    expect(statSync(path.join(cloud.dataDir, 'model-keys.key')).mode & 0o777).toBe(0o600);

    for (const runner of runners.splice(0)) runner.kill9();
    stream.close();
    await cloud.restart();
    stream = await cloud.events(owner);
    const again = await online();
    const second = await printedInPieces(again, 20);
    expect(second.shown).toBe('[TRESOR:DEPLOY_TOKEN]\ndone\n');
    expect(cloud.log()).not.toContain(value);
  });
});
