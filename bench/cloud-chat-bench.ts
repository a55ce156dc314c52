// Chat latency and fan-out of the local cloud, with a fake model on loopback that answers at
// once. Prints: time from one person's POST to the first "message.delta" on another person's
// stream (median, p99), and messages per second stored and fanned out to 100 streams.
// Run by bench/cloud-chat.sh.
import { startFakeModel } from '../tests/support/fake-model';
import { TestCloud, type StreamEvent } from '../tests/support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const ROUNDS = 200;
const STREAMS = 100;
const FANOUT_MESSAGES = 300;

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function main() {
  const key = 'sk-bench';
  const model = await startFakeModel({ keys: [key], reply: () => 'ok, erledigt' });
  const cloud = await TestCloud.start({ env: { MURRA_PROVIDER_URL_ANTHROPIC: model.url } });
  try {
    const ada = await cloud.account('ada@bench.test', 'Ada');
    const ben = await cloud.member(ada, 'ben@bench.test', 'Ben');
    await cloud.call(ada, 'PUT', '/api/keys/anthropic', { key });
    const bot = (await cloud.call<Json>(ada, 'POST', '/api/bots', { name: 'Nova' })).body.bot;
    const group = (
      await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Bench', bots: [bot.id] })
    ).body.chat;
    const watcher = await cloud.events(ben);
    const latencies: number[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      const seen = watcher.events.length;
      const started = performance.now();
      await cloud.call(ada, 'POST', `/api/chats/${group.id}/messages`, { text: `Runde ${i}` });
      await watcher.waitFor(
        (e: StreamEvent) => e.type === 'message.delta' && watcher.events.indexOf(e) >= seen,
      );
      latencies.push(performance.now() - started);
      await watcher.waitFor(
        (e) => e.type === 'bot.status' && e.status === 'idle' && watcher.events.indexOf(e) >= seen,
      );
    }
    watcher.close();
    latencies.sort((a, b) => a - b);
    console.log(
      `post to first delta on another stream (${ROUNDS} rounds): median ${percentile(latencies, 50).toFixed(1)} ms, p99 ${percentile(latencies, 99).toFixed(1)} ms`,
    );

    const quiet = (
      await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Fan-out', bots: [] })
    ).body.chat;
    const streams = await Promise.all(
      Array.from({ length: STREAMS }, (_, i) => cloud.events(i % 2 ? ben : ada)),
    );
    const started = performance.now();
    const senders = 8;
    await Promise.all(
      Array.from({ length: senders }, async (_, s) => {
        for (let i = s; i < FANOUT_MESSAGES; i += senders) {
          await cloud.call(i % 2 ? ben : ada, 'POST', `/api/chats/${quiet.id}/messages`, {
            text: `m${i}`,
          });
        }
      }),
    );
    const stored = performance.now();
    const created = (e: StreamEvent) =>
      e.type === 'message.created' && (e.message as Json).chatId === quiet.id;
    await Promise.all(
      streams.map((st) =>
        st.waitFor(() => st.events.filter(created).length >= FANOUT_MESSAGES, 120000),
      ),
    );
    const delivered = performance.now();
    for (const st of streams) st.close();
    const seconds = (delivered - started) / 1000;
    console.log(
      `${FANOUT_MESSAGES} messages to ${STREAMS} streams: stored in ${((stored - started) / 1000).toFixed(2)} s, ` +
        `all delivered in ${seconds.toFixed(2)} s: ${(FANOUT_MESSAGES / seconds).toFixed(0)} messages/s ` +
        `(${((FANOUT_MESSAGES * STREAMS) / seconds).toFixed(0)} events/s)`,
    );
  } finally {
    await cloud.dispose();
    await model.close();
  }
}

await main();
