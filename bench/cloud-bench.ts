// Figures of the local cloud: the bootstrap of a large workspace (50 people, 100 bots,
// 1,000 chats, 20,000 messages: median latency and answer size), the resident memory of the
// program holding 1,000 open event streams, and the delay from a change to its event on all
// of them (median, p99). Run by bench/cloud.sh; it reports figures and never fails on them.
import { readFileSync } from 'node:fs';
import { TestCloud, type RecordKind } from '../tests/support/cloud';

const PEOPLE = 50;
const BOTS = 100;
const CHATS = 1000;
const MESSAGES = 20000;
const STREAMS = 1000;
const ROUNDS = 20;

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
}

function residentMb(pid: number): number {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  return kb / 1024;
}

async function bulk(cloud: TestCloud, workspaceId: string, kind: RecordKind, records: object[]) {
  for (let i = 0; i < records.length; i += 2000) {
    await cloud.records(workspaceId, kind, records.slice(i, i + 2000));
  }
}

async function main() {
  const cloud = await TestCloud.start();
  try {
    const owner = await cloud.account('owner@bench.test', 'Owner Bench');
    const ws = owner.workspaceId;
    const people = [owner];
    for (let i = 1; i < PEOPLE; i++) {
      const p = await cloud.account(`p${i}@bench.test`, `Person ${i}`);
      await cloud.addMember(ws, p.personId, 'member');
      people.push(p);
    }
    const bots = Array.from({ length: BOTS }, (_, i) => ({
      id: `bot_${i}`,
      name: `Bot ${i}`,
      shape: 'blob',
      color: '#6f95ff',
      status: 'idle',
      role: { de: 'Hilft', en: 'Helps' },
      model: 'claude-sonnet',
    }));
    const chats = Array.from({ length: CHATS }, (_, i) => ({
      id: `chat_${i}`,
      kind: 'group',
      title: { de: `Gruppe ${i}`, en: `Group ${i}` },
      members: [`bot_${i % BOTS}`, owner.personId],
    }));
    const base = Date.parse('2026-01-01T00:00:00Z');
    const messages = Array.from({ length: MESSAGES }, (_, i) => ({
      id: `msg_${i}`,
      chatId: `chat_${i % CHATS}`,
      author: `bot_${i % BOTS}`,
      kind: 'text',
      sentAt: new Date(base + i * 1000).toISOString(),
      text: { de: `Nachricht ${i} mit etwas Text darin`, en: `Message ${i} with some text in it` },
    }));
    await bulk(cloud, ws, 'bot', bots);
    await bulk(cloud, ws, 'chat', chats);
    await bulk(cloud, ws, 'message', messages);

    // Latency is the service's: from the request to the answer's last byte. Decoding and
    // parsing the JSON is the client's own work and is shown apart (Node's text decoder is
    // much slower than a browser's, so it would hide the figure that is measured here).
    const times: number[] = [];
    const parseTimes: number[] = [];
    let size = 0;
    for (let i = 0; i < 30; i++) {
      const started = performance.now();
      const response = await fetch(`${cloud.url}/api/bootstrap`, {
        headers: { authorization: `Bearer ${owner.token}`, 'x-murra-workspace': ws },
      });
      const bytes = Buffer.from(await response.arrayBuffer());
      times.push(performance.now() - started);
      size = bytes.length;
      const parseStarted = performance.now();
      const answer = JSON.parse(bytes.toString('utf8')) as { messages: unknown[] };
      parseTimes.push(performance.now() - parseStarted);
      if (answer.messages.length !== MESSAGES) throw new Error('messages missing');
    }
    times.sort((a, b) => a - b);
    parseTimes.sort((a, b) => a - b);
    console.log(
      `bootstrap (${PEOPLE} people, ${BOTS} bots, ${CHATS} chats, ${MESSAGES} messages): median ` +
        `${percentile(times, 50).toFixed(1)} ms to the last byte, p90 ` +
        `${percentile(times, 90).toFixed(1)} ms, answer ${(size / 1024 / 1024).toFixed(2)} MiB ` +
        `(goal < 50 ms); the client's decode and parse: median ` +
        `${percentile(parseTimes, 50).toFixed(1)} ms`,
    );

    const before = residentMb(cloud.pid()!);
    const received: number[][] = Array.from({ length: STREAMS }, () => []);
    const controllers: AbortController[] = [];
    let connected = 0;
    await Promise.all(
      Array.from({ length: STREAMS }, async (_, s) => {
        const who = people[s % PEOPLE];
        const controller = new AbortController();
        controllers.push(controller);
        const response = await fetch(`${cloud.url}/api/events`, {
          headers: { authorization: `Bearer ${who.token}`, 'x-murra-workspace': ws },
          signal: controller.signal,
        });
        connected++;
        const reader = response.body!.getReader();
        const decoder = new TextDecoder();
        (async () => {
          try {
            for (;;) {
              const { value, done } = await reader.read();
              if (done) return;
              const text = decoder.decode(value, { stream: true });
              const at = performance.now();
              for (const m of text.matchAll(/"sentAt":([0-9.]+)/g))
                received[s].push(at - Number(m[1]));
            }
          } catch {
            // closed at the end
          }
        })();
      }),
    );
    await new Promise((r) => setTimeout(r, 500));
    const held = residentMb(cloud.pid()!);
    console.log(
      `${connected} open event streams: resident ${held.toFixed(1)} MB (${before.toFixed(1)} MB before) (goal < 300 MB)`,
    );

    for (let round = 0; round < ROUNDS; round++) {
      const sentAt = performance.now();
      await cloud.event(ws, { type: 'bench', sentAt });
      const deadline = performance.now() + 5000;
      while (received.some((r) => r.length <= round) && performance.now() < deadline) {
        await new Promise((r) => setTimeout(r, 5));
      }
    }
    const delays = received.flat().sort((a, b) => a - b);
    console.log(
      `change to event on all ${STREAMS} streams (${ROUNDS} changes, ${delays.length} deliveries): median ` +
        `${percentile(delays, 50).toFixed(1)} ms, p99 ${percentile(delays, 99).toFixed(1)} ms (goal median < 20 ms)`,
    );
    controllers.forEach((c) => c.abort());
  } finally {
    await cloud.dispose();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
