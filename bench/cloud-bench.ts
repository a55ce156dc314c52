// Figures of the local cloud, each beside a floor measured in the same run:
// - the bootstrap at four workspace sizes (a quarter, half, full and twice of 50 people,
//   100 bots, 1,000 chats, 20,000 messages), timed at the server with a raw-socket client (first
//   byte: the cloud's own work; last byte: with the transfer), against the same SELECTs
//   run by SQLite alone on the cloud's file (bench/floor/bootstrap-sql.c) and the same bytes
//   answered by a server that does nothing (bench/floor/loopback.ts); warm runs only, the cloud
//   and the floors interleaved in a rotating order; the growth from one size to the next;
// - the resident memory of the cloud holding 1,000 open event streams;
// - the delay from a change to its event on all of them, read by raw sockets, beside the same
//   fan-out by the loopback floor.
// Each bootstrap figure is also given as CPU time (the scheduler's count for the cloud's
// threads, and for the floors' processes), which a loaded machine stretches far less.
// Run by bench/cloud.sh (which builds the SQL floor and passes it in MURRA_BENCH_SQL_FLOOR and
// the bundled loopback floor in MURRA_BENCH_LOOPBACK_FLOOR); it reports and never fails on them.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import type net from 'node:net';
import { TestCloud, type Account, type RecordKind } from '../tests/support/cloud';
import { RawClient, rawEventStream } from './support/raw-http';
import { median, percentile, report } from './support/table';

const BASE = { people: 50, bots: 100, chats: 1000, messages: 20000 };
const SIZES = [
  { label: 'quarter', factor: 0.25 },
  { label: 'half', factor: 0.5 },
  { label: 'full', factor: 1 },
  { label: 'twice', factor: 2 },
];
const WARMUP = 3;
const ROUNDS = 21;
const STREAMS = 1000;
const EVENT_ROUNDS = 20;

function residentMb(pid: number): number {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
}

const ms = (value: number) => `${value.toFixed(1)} ms`;

/** CPU time of all threads of a process so far, in ms (from the scheduler, in nanoseconds):
 * the work a process did, which a loaded machine stretches far less than the wall clock. */
function cpuMs(pid: number): number {
  let total = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      total += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch {
      // a thread that ended meanwhile
    }
  }
  return total / 1e6;
}

async function bulk(cloud: TestCloud, workspaceId: string, kind: RecordKind, records: object[]) {
  for (let i = 0; i < records.length; i += 2000) {
    await cloud.records(workspaceId, kind, records.slice(i, i + 2000));
  }
}

interface Seeded {
  label: string;
  owner: Account;
  people: Account[];
  messages: number;
}

async function seed(cloud: TestCloud, label: string, factor: number): Promise<Seeded> {
  const people = Math.round(BASE.people * factor);
  const bots = Math.round(BASE.bots * factor);
  const chats = Math.round(BASE.chats * factor);
  const messages = Math.round(BASE.messages * factor);
  const owner = await cloud.account(`owner-${label}@bench.test`, `Owner ${label}`);
  const ws = owner.workspaceId;
  const members = [owner];
  for (let i = 1; i < people; i++) {
    const p = await cloud.account(`p${i}-${label}@bench.test`, `Person ${i}`);
    await cloud.addMember(ws, p.personId, 'member');
    members.push({ ...p, workspaceId: ws });
  }
  await bulk(
    cloud,
    ws,
    'bot',
    Array.from({ length: bots }, (_, i) => ({
      id: `bot_${i}`,
      name: `Bot ${i}`,
      shape: 'blob',
      color: '#6f95ff',
      status: 'idle',
      role: { de: 'Hilft', en: 'Helps' },
      model: 'claude-sonnet',
    })),
  );
  await bulk(
    cloud,
    ws,
    'chat',
    Array.from({ length: chats }, (_, i) => ({
      id: `chat_${i}`,
      kind: 'group',
      title: { de: `Gruppe ${i}`, en: `Group ${i}` },
      members: [`bot_${i % bots}`, owner.personId],
    })),
  );
  const base = Date.parse('2026-01-01T00:00:00Z');
  await bulk(
    cloud,
    ws,
    'message',
    Array.from({ length: messages }, (_, i) => ({
      id: `msg_${i}`,
      chatId: `chat_${i % chats}`,
      author: `bot_${i % bots}`,
      kind: 'text',
      sentAt: new Date(base + i * 1000).toISOString(),
      text: { de: `Nachricht ${i} mit etwas Text darin`, en: `Message ${i} with some text in it` },
    })),
  );
  return { label, owner, people: members, messages };
}

/** The SQL floor program, asked for one run at a time. */
class SqlFloor {
  private readonly lines: AsyncIterableIterator<string>;
  private readonly child: ChildProcessWithoutNullStreams;

  constructor(binary: string, dbFile: string) {
    this.child = spawn(binary, [dbFile]);
    this.lines = createInterface({ input: this.child.stdout })[Symbol.asyncIterator]();
  }

  /** One bootstrap's SELECTs for this person's sign-in (its session found by the token's hash). */
  async run(who: Account): Promise<{ ms: number; cpuMs: number }> {
    const tokenHash = createHash('sha256').update(who.token).digest('hex');
    this.child.stdin.write(`${who.workspaceId} ${who.personId} ${tokenHash}\n`);
    const { value } = await this.lines.next();
    const [time, , , cpu] = String(value).split(' ').map(Number);
    return { ms: time, cpuMs: cpu };
  }

  end(): void {
    this.child.stdin.end();
  }
}

/** The loopback floor server as its own process; resolves with its port. */
async function startLoopbackFloor(
  script: string,
): Promise<{ port: number; pid: number; stop: () => void }> {
  const child = spawn(process.execPath, [script]);
  const first = await createInterface({ input: child.stdout })[Symbol.asyncIterator]().next();
  return { port: Number(first.value), pid: child.pid!, stop: () => child.kill() };
}

async function bootstrapFigures(cloud: TestCloud, sizes: Seeded[]) {
  const sqlFloor = new SqlFloor(
    process.env.MURRA_BENCH_SQL_FLOOR ?? 'bootstrap-sql',
    `${cloud.dataDir}/murra-cloud.db`,
  );
  const loopback = await startLoopbackFloor(process.env.MURRA_BENCH_LOOPBACK_FLOOR ?? '');
  const cloudClient = new RawClient(cloud.port);
  const floorClient = new RawClient(loopback.port);
  const headers = (who: Account) => ({
    authorization: `Bearer ${who.token}`,
    'x-murra-workspace': who.workspaceId,
  });
  const results = sizes.map(() => ({
    first: [] as number[],
    last: [] as number[],
    sql: [] as number[],
    cpu: [] as number[],
    sqlCpu: [] as number[],
    wire: [] as number[],
    wireCpu: [] as number[],
    parse: [] as number[],
    bytes: 0,
  }));
  // Keep each size's answer at the loopback floor, checked for its messages.
  for (const [i, size] of sizes.entries()) {
    const answer = await cloudClient.send('GET', '/api/bootstrap', headers(size.owner));
    const parsed = JSON.parse(answer.body.toString('utf8')) as { messages: unknown[] };
    if (answer.status !== 200 || parsed.messages.length !== size.messages) {
      throw new Error(`bootstrap of ${size.label}: ${answer.status}, messages missing`);
    }
    results[i].bytes = answer.body.length;
    await floorClient.send('PUT', `/answer/${size.label}`, {}, answer.body);
  }
  for (let round = 0; round < WARMUP + ROUNDS; round++) {
    const warm = round >= WARMUP;
    for (const [i, size] of sizes.entries()) {
      // The three measurements in a rotating order, so none is always first after a pause.
      const steps = [
        async () => {
          const cpuBefore = cpuMs(cloud.pid()!);
          const a = await cloudClient.send('GET', '/api/bootstrap', headers(size.owner));
          if (!warm) return;
          results[i].cpu.push(cpuMs(cloud.pid()!) - cpuBefore);
          results[i].first.push(a.firstByteMs);
          results[i].last.push(a.lastByteMs);
          const parseStarted = performance.now();
          JSON.parse(a.body.toString('utf8'));
          results[i].parse.push(performance.now() - parseStarted);
        },
        async () => {
          const f = await sqlFloor.run(size.owner);
          if (!warm) return;
          results[i].sql.push(f.ms);
          results[i].sqlCpu.push(f.cpuMs);
        },
        async () => {
          const cpuBefore = cpuMs(loopback.pid);
          const a = await floorClient.send('GET', `/answer/${size.label}`);
          if (!warm) return;
          results[i].wire.push(a.lastByteMs);
          results[i].wireCpu.push(cpuMs(loopback.pid) - cpuBefore);
        },
      ];
      for (let s = 0; s < steps.length; s++) await steps[(round + i + s) % steps.length]();
    }
  }
  cloudClient.close();
  floorClient.close();
  sqlFloor.end();
  loopback.stop();

  const medians = results.map((r) => ({
    first: median(r.first),
    last: median(r.last),
    sql: median(r.sql),
    cpu: median(r.cpu),
    sqlCpu: median(r.sqlCpu) + median(r.wireCpu),
    wire: median(r.wire),
    parse: median(r.parse),
    bytes: r.bytes,
  }));
  for (const [i, size] of sizes.entries()) {
    const m = medians[i];
    const what = `bootstrap ${size.label} (${size.messages} messages, ${(m.bytes / 1048576).toFixed(2)} MiB)`;
    report({
      name: `${what}, first byte`,
      figure: ms(m.first),
      goal: 'within 1.5x of the floor',
      floor: ms(m.sql),
      note: `[floor: the same SELECTs alone in SQLite; p90 ${ms(percentile(results[i].first, 90))}]`,
    });
    report({
      name: `${what}, cloud CPU time`,
      figure: ms(m.cpu),
      goal: 'within 1.5x of the floor',
      floor: ms(m.sqlCpu),
      note: '[all threads of the cloud, the sending of the answer included; floor: CPU time of the same SELECTs alone in SQLite plus that of sending the same bytes from a server doing nothing]',
    });
    report({
      name: `${what}, last byte`,
      figure: ms(m.last),
      goal: size.label === 'full' ? '50 ms' : undefined,
      floor: ms(m.sql + m.wire),
      note: `[floor: SQL plus the same bytes from a server doing nothing, ${ms(m.wire)}; the client's parse apart: ${ms(m.parse)}]`,
    });
  }
  for (const [what, key, floorKey] of [
    ['first byte', 'first', 'sql'],
    ['cloud CPU time', 'cpu', 'sqlCpu'],
  ] as const) {
    for (let i = 1; i < sizes.length; i++) {
      const grows = medians[i][key] / medians[i - 1][key];
      const sqlGrows = medians[i][floorKey] / medians[i - 1][floorKey];
      report({
        name: `bootstrap growth ${sizes[i - 1].label} to ${sizes[i].label} (${what})`,
        figure: `${grows.toFixed(2)}x`,
        goal: '2.2x',
        floor: `${sqlGrows.toFixed(2)}x`,
        note: '[floor: how the floor grows]',
      });
    }
  }
}

async function streamFigures(cloud: TestCloud, people: Account[]) {
  const ws = people[0].workspaceId;
  const before = residentMb(cloud.pid()!);
  const received: number[][] = Array.from({ length: STREAMS }, () => []);
  const sockets: net.Socket[] = [];
  for (let s = 0; s < STREAMS; s += 100) {
    sockets.push(
      ...(await Promise.all(
        Array.from({ length: Math.min(100, STREAMS - s) }, (_, k) => {
          const who = people[(s + k) % people.length];
          return rawEventStream(
            cloud.port,
            '/api/events',
            { authorization: `Bearer ${who.token}`, 'x-murra-workspace': ws },
            (sentAt, at) => received[s + k].push(at - sentAt),
          );
        }),
      )),
    );
  }
  await new Promise((r) => setTimeout(r, 500));
  const held = residentMb(cloud.pid()!);
  report({
    name: `cloud resident memory with ${STREAMS} open event streams`,
    figure: `${held.toFixed(1)} MB`,
    goal: '300 MB',
    note: `[${before.toFixed(1)} MB before]`,
  });

  // The floor: the same fan-out by a server that does nothing else, read the same way.
  const loopback = await startLoopbackFloor(process.env.MURRA_BENCH_LOOPBACK_FLOOR ?? '');
  const floorReceived: number[][] = Array.from({ length: STREAMS }, () => []);
  const floorSockets: net.Socket[] = [];
  for (let s = 0; s < STREAMS; s += 100) {
    floorSockets.push(
      ...(await Promise.all(
        Array.from({ length: Math.min(100, STREAMS - s) }, (_, k) =>
          rawEventStream(loopback.port, '/events', {}, (sentAt, at) =>
            floorReceived[s + k].push(at - sentAt),
          ),
        ),
      )),
    );
  }
  const floorClient = new RawClient(loopback.port);
  const cloudClient = new RawClient(cloud.port);
  const waitFor = async (lists: number[][], count: number) => {
    const deadline = performance.now() + 5000;
    while (lists.some((r) => r.length < count) && performance.now() < deadline) {
      await new Promise((r) => setTimeout(r, 2));
    }
  };
  // Interleaved: one change to the cloud, then one to the floor, each delivered everywhere first.
  for (let round = 0; round < EVENT_ROUNDS; round++) {
    const cloudFirst = round % 2 === 0;
    for (const which of cloudFirst ? ['cloud', 'floor'] : ['floor', 'cloud']) {
      const sentAt = performance.now();
      if (which === 'cloud') {
        const body = JSON.stringify({ workspaceId: ws, event: { type: 'bench', sentAt } });
        await cloudClient.send(
          'POST',
          '/dev/events',
          { 'content-type': 'application/json' },
          Buffer.from(body),
        );
        await waitFor(received, round + 1);
      } else {
        await floorClient.send('POST', '/event', {}, Buffer.from(JSON.stringify({ sentAt })));
        await waitFor(floorReceived, round + 1);
      }
    }
  }
  const delays = received.slice(0, STREAMS).flat();
  const floorDelays = floorReceived.flat();
  report({
    name: `change to event on all ${STREAMS} streams, median`,
    figure: ms(median(delays)),
    goal: '20 ms',
    floor: ms(median(floorDelays)),
    note: `[${delays.length} deliveries, p99 ${ms(percentile(delays, 99))}; floor: the same fan-out by a server doing nothing else, p99 ${ms(percentile(floorDelays, 99))}]`,
  });
  floorClient.close();
  cloudClient.close();
  for (const socket of [...sockets, ...floorSockets]) socket.destroy();
  loopback.stop();
}

async function main() {
  const cloud = await TestCloud.start();
  try {
    const sizes: Seeded[] = [];
    for (const { label, factor } of SIZES) sizes.push(await seed(cloud, label, factor));
    await bootstrapFigures(cloud, sizes);
    await streamFigures(cloud, sizes.find((s) => s.label === 'full')!.people);
  } finally {
    await cloud.dispose();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
