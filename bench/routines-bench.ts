// Figures of the cloud's timer. (1) With 10,000 enabled routines in 100 workspaces and none due,
// and (2) with 10,000 open follow-ups in 100 workspaces and none due: the CPU time of the cloud's
// timer thread per tick (each timer job runs once a second), read from the thread's own
// scheduler statistics in nanoseconds, beside the floor of an empty cloud's timer measured over
// the same seconds. (3) 500 routines due within one minute, the fake model answering at once: the
// delay from each due time to its routine notice on the event stream (median, last). Run by
// bench/routines.sh; it reports figures and never fails on them. Each figure is also appended
// to the file MURRA_BENCH_TABLE names, when set, as one tab-separated line.
import { appendFileSync, readFileSync, readdirSync } from 'node:fs';
import { TestCloud } from '../tests/support/cloud';
import { startFakeModel } from '../tests/support/fake-model';

const WORKSPACES = 100;
const PER_WORKSPACE = 100;
const IDLE_SECONDS = 20;
const DUE = 500;

/** Prints one figure and appends it to the benchmark table when one is kept. */
function report(name: string, figure: string, goal: string, floor = '', ratio = ''): void {
  const beside = floor ? `; floor ${floor}, ratio ${ratio}` : '';
  console.log(`${name}: ${figure} (goal ${goal}${beside})`);
  const table = process.env.MURRA_BENCH_TABLE;
  if (table) appendFileSync(table, `${name}\t${figure}\t${goal}\t${floor}\n`);
}

/** CPU time in nanoseconds the cloud's timer thread has used so far; NaN before it runs. */
function timerCpuNs(pid: number): number {
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const dir = `/proc/${pid}/task/${task}`;
    try {
      if (readFileSync(`${dir}/comm`, 'utf8').trim() !== 'murra-ticker') continue;
      return Number(readFileSync(`${dir}/schedstat`, 'utf8').split(' ')[0]);
    } catch {
      // A thread that ended meanwhile.
    }
  }
  return NaN;
}

/** The timer thread's CPU per tick, in microseconds, over IDLE_SECONDS of ticks. */
async function timerTickUs(cloud: TestCloud): Promise<number> {
  const pid = cloud.pid()!;
  // The timer starts once the cloud has opened its data; give it up to ten seconds.
  for (let waited = 0; Number.isNaN(timerCpuNs(pid)); waited += 100) {
    if (waited > 10_000) throw new Error('the cloud has no thread named murra-ticker');
    await new Promise((r) => setTimeout(r, 100));
  }
  const start = timerCpuNs(pid);
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  return (timerCpuNs(pid) - start) / IDLE_SECONDS / 1000;
}

function routine(id: string, botId: string, chatId: string, nextRunAt: string) {
  return {
    id,
    botId,
    chatId,
    title: { de: id, en: id },
    prompt: 'Sag kurz Bescheid.',
    kind: 'daily',
    time: '08:00',
    day: 1,
    enabled: true,
    nextRunAt,
    lastRunAt: null,
    lastStatus: null,
  };
}

function followUp(id: string, dueAt: string) {
  return { id, botId: 'bot_x', chatId: 'chat_x', note: 'Nachfassen', dueAt };
}

/** Seeds 100 workspaces of 100 items each, all due far ahead; answers how many. */
async function seedFar(cloud: TestCloud, what: 'routine' | 'followup'): Promise<number> {
  const far = new Date(Date.now() + 30 * 86400_000).toISOString();
  for (let w = 0; w < WORKSPACES; w++) {
    const owner = await cloud.account(`o${w}@bench.test`, `Owner ${w}`);
    const list = Array.from({ length: PER_WORKSPACE }, (_, i) =>
      what === 'routine'
        ? routine(`rt_${w}_${i}`, 'bot_x', 'chat_x', far)
        : followUp(`fu_${w}_${i}`, far),
    );
    await cloud.records(owner.workspaceId, what, list);
  }
  return WORKSPACES * PER_WORKSPACE;
}

async function tickCost(what: 'routine' | 'followup') {
  // The empty cloud runs beside the loaded one and is measured over the same seconds, so both
  // meet the same load on the machine.
  const [empty, full] = await Promise.all([TestCloud.start(), TestCloud.start()]);
  try {
    const count = await seedFar(full, what);
    const [floor, loaded] = await Promise.all([timerTickUs(empty), timerTickUs(full)]);
    const us = (v: number) => `${v.toFixed(1)} µs`;
    const items = what === 'routine' ? 'enabled routines' : 'open follow-ups';
    report(
      `timer tick with ${count.toLocaleString('en')} ${items}, none due (floor: an empty timer)`,
      us(loaded),
      '< 1000 µs',
      us(floor),
      floor > 0 ? `${(loaded / floor).toFixed(1)}x` : 'n/a',
    );
  } finally {
    await Promise.all([empty.dispose(), full.dispose()]);
  }
}

async function dueDelay() {
  const key = 'sk-bench-routines';
  const model = await startFakeModel({ keys: [key], reply: () => 'Erledigt.' });
  const cloud = await TestCloud.start({ env: { MURRA_PROVIDER_URL_ANTHROPIC: model.url } });
  try {
    const owner = await cloud.account('due@bench.test', 'Due Bench');
    await cloud.call(owner, 'PUT', '/api/keys/anthropic', { key });
    const bots: string[] = [];
    const chats: string[] = [];
    for (let b = 0; b < 10; b++) {
      const made = await cloud.call<{ bot: { id: string }; chat: { id: string } }>(
        owner,
        'POST',
        '/api/bots',
        { name: `Bot${b}` },
      );
      bots.push(made.body.bot.id);
      chats.push(made.body.chat.id);
    }
    const start = Date.now() + 15_000;
    const dueAt = new Map<string, number>();
    const list = Array.from({ length: DUE }, (_, i) => {
      const at = start + Math.floor((i * 60_000) / DUE);
      dueAt.set(`rt_due_${i}`, at);
      return routine(`rt_due_${i}`, bots[i % 10], chats[i % 10], new Date(at).toISOString());
    });
    const events = await cloud.events(owner);
    await cloud.records(owner.workspaceId, 'routine', list);
    const seen = new Map<string, number>();
    const deadline = start + 60_000 + 30_000;
    let read = 0;
    while (seen.size < DUE && Date.now() < deadline) {
      for (; read < events.events.length; read++) {
        const e = events.events[read];
        const message = e.message as { kind?: string; routineId?: string } | undefined;
        if (e.type === 'message.created' && message?.kind === 'routine' && message.routineId) {
          if (!seen.has(message.routineId)) seen.set(message.routineId, Date.now());
        }
      }
      await new Promise((r) => setTimeout(r, 20));
    }
    events.close();
    const delays = [...seen].map(([id, at]) => at - dueAt.get(id)!).sort((a, b) => a - b);
    const median = delays[Math.floor(delays.length / 2)] ?? NaN;
    const last = delays[delays.length - 1] ?? NaN;
    const name = `${DUE} routines due within one minute (${seen.size} notices), delay`;
    report(`${name}, median`, `${(median / 1000).toFixed(2)} s`, '< 1 s');
    report(`${name}, last`, `${(last / 1000).toFixed(2)} s`, '< 5 s');
  } finally {
    await cloud.dispose();
    await model.close();
  }
}

await tickCost('routine');
await tickCost('followup');
await dueDelay();
