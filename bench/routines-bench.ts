// Figures of the routine scheduler. (1) With 10,000 enabled routines in 100 workspaces and none
// due, the cloud's own CPU time over 30 s of ticks, less the same with no routines, per tick of
// the scheduler (it looks once a second). (2) 500 routines due within one minute, the fake model
// answering at once: the delay from each due time to its routine notice on the event stream
// (median, last). Run by bench/routines.sh; it reports figures and never fails on them.
import { readFileSync } from 'node:fs';
import { TestCloud } from '../tests/support/cloud';
import { startFakeModel } from '../tests/support/fake-model';

const WORKSPACES = 100;
const PER_WORKSPACE = 100;
const IDLE_SECONDS = 30;
const DUE = 500;
const TICKS_PER_SECOND = 1;

function cpuMs(pid: number): number {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  // utime and stime, in clock ticks of 10 ms.
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

async function idleCpu(cloud: TestCloud): Promise<number> {
  const pid = cloud.pid()!;
  const start = cpuMs(pid);
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  return cpuMs(pid) - start;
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

async function tickCost() {
  const cloud = await TestCloud.start();
  try {
    const baseline = await idleCpu(cloud);
    const far = new Date(Date.now() + 30 * 86400_000).toISOString();
    for (let w = 0; w < WORKSPACES; w++) {
      const owner = await cloud.account(`o${w}@bench.test`, `Owner ${w}`);
      const list = Array.from({ length: PER_WORKSPACE }, (_, i) =>
        routine(`rt_${w}_${i}`, 'bot_x', 'chat_x', far),
      );
      await cloud.records(owner.workspaceId, 'routine', list);
    }
    const loaded = await idleCpu(cloud);
    const ticks = IDLE_SECONDS * TICKS_PER_SECOND;
    console.log(
      `scheduler tick with ${WORKSPACES * PER_WORKSPACE} enabled routines, none due: ` +
        `${(Math.max(0, loaded - baseline) / ticks).toFixed(2)} ms of CPU per tick above an ` +
        `empty cloud (${baseline} ms and ${loaded} ms over ${IDLE_SECONDS} s; 10 ms resolution) ` +
        `(goal < 1 ms)`,
    );
  } finally {
    await cloud.dispose();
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
    console.log(
      `${DUE} routines due within one minute: ${seen.size} notices, delay from the due time ` +
        `median ${(median / 1000).toFixed(2)} s, last ${(last / 1000).toFixed(2)} s ` +
        `(goal: median < 1 s, last < 5 s)`,
    );
  } finally {
    await cloud.dispose();
    await model.close();
  }
}

await tickCost();
await dueDelay();
