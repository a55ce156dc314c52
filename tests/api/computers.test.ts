// Computers over real HTTP with the real runner program on Node.js 22: connecting one, the key
// shown once and kept only as its hash, who may change a computer, and the runner's protocol
// (online and offline, jobs with their output, a new key, removal and a second runner).
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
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
  stream = await cloud.events(owner);
});

afterEach(() => {
  for (const runner of runners.splice(0)) runner.kill9();
});

afterAll(async () => {
  stream?.close();
  await cloud?.dispose();
});

async function connect(who: Account, name = 'Werkbank'): Promise<{ id: string; key: string }> {
  const answer = await cloud.call<Json>(who, 'POST', '/api/computers', { name });
  expect(answer.status).toBe(201);
  return { id: answer.body.computer.id, key: answer.body.token };
}

function runner(key: string, env: Record<string, string> = {}): RunnerProcess {
  const started = startRunner({ url: cloud.url, key, env });
  runners.push(started);
  return started;
}

/** The next event after now that matches. */
function next(match: (event: Json) => boolean, timeoutMs = 10000): Promise<StreamEvent> {
  const from = stream.events.length;
  return stream.waitFor((e) => stream.events.indexOf(e) >= from && match(e as Json), timeoutMs);
}

const statusOf = (id: string, status: string) => (e: Json) =>
  e.type === 'computer.updated' && e.computer.id === id && e.computer.status === status;

async function online(key: string, id: string): Promise<RunnerProcess> {
  const seen = next(statusOf(id, 'online'));
  const started = runner(key);
  await seen;
  return started;
}

function run(id: string, command: string, extra: Json = {}) {
  return cloud.call<Json>(null, 'POST', '/dev/computers/run', {
    workspaceId: owner.workspaceId,
    computerId: id,
    command,
    ...extra,
  });
}

describe('connecting a computer', () => {
  it('answers the record, a key of the runner form and the start commands for this machine', async () => {
    const answer = await cloud.call<Json>(member, 'POST', '/api/computers', { name: '  Laptop  ' });
    expect(answer.status).toBe(201);
    const { computer, token, commands } = answer.body;
    expect(computer).toMatchObject({
      name: 'Laptop',
      status: 'offline',
      createdBy: member.personId,
    });
    expect(computer.lastSeen).toBeNull();
    expect(computer.id).toMatch(/^pc_[A-Za-z0-9_-]{20}$/);
    expect(token).toMatch(/^mrr_[A-Za-z0-9_-]{43}$/);
    expect(commands).toMatchObject({ url: cloud.url, serverReachable: false, server: '' });
    expect(commands.build).toBe('docker build -t localhost/orvex-murra-runner runner');
    expect(commands.node).toBe(
      `MURRA_URL=${cloud.url} MURRA_RUNNER_TOKEN=${token} node runner/runner.mjs`,
    );
    for (const piece of [
      `--name murra-runner-${computer.id}`,
      '--restart unless-stopped',
      `--label de.orvex.murra.computer=${computer.id}`,
      `-e MURRA_URL=http://host.docker.internal:${cloud.port}`,
      `-e MURRA_RUNNER_TOKEN=${token}`,
      `-v murra-work-${computer.id}:/work`,
    ]) {
      expect(commands.docker).toContain(piece);
    }
    expect(commands.docker).toMatch(/ localhost\/orvex-murra-runner$/);
  });

  it('keeps only the SHA-256 hash of the key, never the key, and never shows it again', async () => {
    const { id, key } = await connect(owner);
    const boot = await cloud.call<Json>(admin, 'GET', '/api/bootstrap');
    expect(boot.body.computers.map((c: Json) => c.id)).toContain(id);
    expect(JSON.stringify(boot.body)).not.toContain(key);
    expect(stream.raw()).not.toContain(key);
    const files = ['murra-cloud.db', 'murra-cloud.db-wal']
      .map((f) => path.join(cloud.dataDir, f))
      .filter((f) => existsSync(f))
      .map((f) => readFileSync(f).toString('latin1'));
    const stored = files.join('');
    expect(stored).not.toContain(key);
    expect(stored).not.toContain(key.slice(4));
    expect(stored).toContain(createHash('sha256').update(key).digest('hex'));
  });

  it.each([
    ['empty', '   '],
    ['41 characters', 'x'.repeat(41)],
  ])('refuses a name that is %s', async (_, name) => {
    const answer = await cloud.call<Json>(member, 'POST', '/api/computers', { name });
    expect(answer.status).toBe(400);
  });
});

describe('who may change a computer', () => {
  // Connected by `member`; everyone else in the workspace tries each change.
  const cases: Array<[string, () => Account, number]> = [
    ['the person who connected it', () => member, 200],
    ['an owner', () => owner, 200],
    ['an admin', () => admin, 200],
    ['another member', () => other, 403],
  ];

  it.each(cases)('%s: rename, new key, remove', async (_, who, status) => {
    const { id } = await connect(member);
    const rename = await cloud.call<Json>(who(), 'PATCH', `/api/computers/${id}`, { name: 'Neu' });
    expect(rename.status).toBe(status);
    const key = await cloud.call<Json>(who(), 'POST', `/api/computers/${id}/token`);
    expect(key.status).toBe(status);
    const removed = await cloud.call<Json>(who(), 'DELETE', `/api/computers/${id}`);
    expect(removed.status).toBe(status);
    if (status === 403) {
      expect(removed.body.error).toBe('forbidden');
      const boot = await cloud.call<Json>(member, 'GET', '/api/bootstrap');
      expect(boot.body.computers.find((c: Json) => c.id === id).name).toBe('Werkbank');
    } else {
      expect(key.body.token).toMatch(/^mrr_[A-Za-z0-9_-]{43}$/);
      expect(key.body.computer).toBeUndefined();
      expect(key.body.commands.node).toContain(key.body.token);
    }
  });

  it('keeps runner keys and session tokens apart', async () => {
    const { key } = await connect(owner);
    expect((await cloud.call(null, 'GET', '/api/bootstrap', undefined, bearer(key))).status).toBe(
      401,
    );
    const hello = await cloud.call(null, 'POST', '/runner/hello', {}, bearer(owner.token));
    expect(hello.status).toBe(401);
    const wrong = await cloud.call(
      null,
      'POST',
      '/runner/hello',
      {},
      bearer(`mrr_${'A'.repeat(43)}`),
    );
    expect(wrong.status).toBe(401);
  });
});

/** Whether the process lives: a killed orphan may stay a zombie until someone reaps it. */
function running(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

function bearer(token: string) {
  return { authorization: `Bearer ${token}` };
}

describe('the runner', () => {
  it('comes online with its machine, runs a job end to end and goes offline after kill -9', async () => {
    const { id, key } = await connect(owner, 'Server');
    const seen = next(statusOf(id, 'online'));
    const started = runner(key);
    const up = (await seen) as Json;
    expect(up.computer.lastSeen).toEqual(expect.any(String));
    const boot = await cloud.call<Json>(owner, 'GET', '/api/bootstrap');
    const record = boot.body.computers.find((c: Json) => c.id === id);
    expect(record).toMatchObject({ status: 'online', docker: false, version: '1.0.0' });
    expect(record.cpu).toBeGreaterThan(0);
    expect(record.host.en).toEqual(expect.any(String));

    const job = await run(id, 'echo "hello $GREETING"; pwd; echo oops >&2; env; exit 3', {
      env: { GREETING: 'from the cloud' },
    });
    expect(job.status).toBe(200);
    expect(job.body).toMatchObject({ finished: true, exitCode: 3, error: '' });
    expect(job.body.tail).toContain('hello from the cloud');
    expect(job.body.tail).toContain(started.workDir);
    expect(job.body.tail).not.toContain('MURRA_RUNNER_TOKEN');
    expect(job.body.tail).not.toContain(key);
    const lines = stream.events.filter(
      (e: Json) => e.type === 'computer.output' && e.jobId === job.body.jobId,
    ) as Json[];
    expect(lines.some((l) => l.stream === 'err' && l.data.includes('oops'))).toBe(true);
    expect(lines.some((l) => l.stream === 'stdout' && l.data.includes('hello'))).toBe(true);
    expect(started.output()).not.toContain(key);

    const down = next(statusOf(id, 'offline'));
    started.kill9();
    const gone = (await down) as Json;
    expect(Date.parse(gone.computer.lastSeen)).toBeGreaterThanOrEqual(
      Date.parse(up.computer.lastSeen),
    );
    expect((await run(id, 'true')).status).toBe(503);
  });

  it('fails the jobs of a runner that drops, and cuts output after 1 MB', async () => {
    const { id, key } = await connect(owner);
    const started = await online(key, id);
    const big = await run(id, "head -c 1500000 /dev/zero | tr '\\0' a; echo; echo end");
    expect(big.body).toMatchObject({ exitCode: 0, cut: true });
    expect(big.body.bytes).toBeGreaterThan(1_500_000);
    // The job's answer can overtake its last output events on the stream: wait for the cut line.
    await stream.waitFor(
      (e: Json) =>
        e.type === 'computer.output' && e.jobId === big.body.jobId && e.data.includes('output cut'),
    );
    const lines = stream.events.filter(
      (e: Json) => e.type === 'computer.output' && e.jobId === big.body.jobId,
    ) as Json[];
    const shown = lines.filter((l) => l.stream === 'stdout').reduce((n, l) => n + l.data.length, 0);
    expect(shown).toBe(1 << 20);
    expect(lines.at(-1)?.data).toContain('output cut');

    const pending = run(id, 'sleep 30');
    await new Promise((resolve) => setTimeout(resolve, 300));
    started.kill9();
    const dropped = await pending;
    expect(dropped.body).toMatchObject({
      finished: true,
      exitCode: null,
      error: 'computer_offline',
    });
  });

  it('marks every keyed computer offline after a restart until its runner returns', async () => {
    const { id, key } = await connect(owner);
    const started = await online(key, id);
    await cloud.kill9();
    started.kill9();
    await started.exited;
    await cloud.restart();
    const boot = await cloud.call<Json>(owner, 'GET', '/api/bootstrap');
    expect(boot.body.computers.find((c: Json) => c.id === id).status).toBe('offline');
    stream.close();
    stream = await cloud.events(owner);
    await online(key, id);
  });

  it('kills a timed-out command with its whole process group', async () => {
    const { id, key } = await connect(owner);
    const started = await online(key, id);
    const job = await run(id, 'sleep 60 & echo $! > child.pid; sleep 60', { timeoutSeconds: 1 });
    expect(job.body).toMatchObject({ finished: true, exitCode: null, error: 'timeout' });
    const pid = Number(readFileSync(path.join(started.workDir, 'child.pid'), 'utf8'));
    expect(pid).toBeGreaterThan(0);
    expect(running(pid)).toBe(false);
  });

  it('stops with exit 3 when a new key is issued, and the old key opens nothing', async () => {
    const { id, key } = await connect(owner);
    const started = await online(key, id);
    const down = next(statusOf(id, 'offline'));
    const renewed = await cloud.call<Json>(owner, 'POST', `/api/computers/${id}/token`);
    expect(renewed.status).toBe(200);
    expect(await started.exited).toBe(3);
    await down;
    expect(started.output()).toContain('key of this runner was replaced');
    expect(started.output()).not.toContain(key);
    expect((await cloud.call(null, 'POST', '/runner/hello', {}, bearer(key))).status).toBe(401);
    const fresh = await online(renewed.body.token, id);
    await fresh.waitForOutput('connected.');
  });

  it('stops with exit 3 when its computer is removed; the bots on it lose it', async () => {
    const { id, key } = await connect(owner);
    await cloud.record(owner.workspaceId, 'bot', botRecord('bot_pc', 'Pia', { computerId: id }));
    const started = await online(key, id);
    const deleted = next((e) => e.type === 'computer.deleted' && e.id === id);
    const botLost = next((e) => e.type === 'bot.updated' && e.bot.id === 'bot_pc');
    expect((await cloud.call(owner, 'DELETE', `/api/computers/${id}`)).status).toBe(200);
    expect(await started.exited).toBe(3);
    await deleted;
    expect(((await botLost) as Json).bot.computerId).toBe('');
    const boot = await cloud.call<Json>(owner, 'GET', '/api/bootstrap');
    expect(boot.body.computers.map((c: Json) => c.id)).not.toContain(id);
    expect(boot.body.bots.find((b: Json) => b.id === 'bot_pc').computerId).toBe('');
  });

  it('gives way to a second runner with the same key', async () => {
    const { id, key } = await connect(owner);
    const first = await online(key, id);
    const second = runner(key);
    expect(await first.exited).toBe(3);
    expect(first.output()).toContain('Another runner connected with this key');
    await second.waitForOutput('connected.');
    const job = await run(id, 'echo second');
    expect(job.body).toMatchObject({ exitCode: 0 });
    expect(job.body.tail).toContain('second');
    expect(second.child.exitCode).toBeNull();
  });

  it.each([
    ['Node.js 20', { node: '/usr/bin/node' }, 'Node.js 22'],
    ['no key', { key: undefined }, 'MURRA_RUNNER_TOKEN'],
    ['a malformed key', { key: 'mrr_short-and-secret' }, 'not a runner key'],
  ])('refuses to start on %s with exit 2, never printing the key', async (_, change, says) => {
    const { key } = await connect(owner);
    const options = { url: cloud.url, key, ...change };
    const started = startRunner(options);
    runners.push(started);
    expect(await started.exited).toBe(2);
    expect(started.output()).toContain(says);
    expect(started.output()).not.toContain(key);
    if (options.key) expect(started.output()).not.toContain(options.key);
  });
});

describe('seeded computers', () => {
  it('keep their status until a runner connects', async () => {
    const record = {
      id: 'pc_seededseededseede1',
      name: 'Seeded',
      status: 'online',
      createdBy: owner.personId,
      lastSeen: null,
    };
    await cloud.record(owner.workspaceId, 'computer', record);
    const boot = await cloud.call<Json>(owner, 'GET', '/api/bootstrap');
    expect(boot.body.computers.find((c: Json) => c.id === record.id).status).toBe('online');
    const key = await cloud.call<Json>(owner, 'POST', `/api/computers/${record.id}/token`);
    expect(key.status).toBe(200);
    await online(key.body.token, record.id);
  });
});
