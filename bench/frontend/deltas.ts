// Times 10,000 "message.delta" events through the stream's framing and `applyEvent`, with
// few and with many messages held: the cost per event must not grow with the messages held.
import './globals';
import { applyEvent } from '../../web/core/events/apply';
import { FrameReader } from '../../web/core/events/framing';
import { get } from '../../web/core/store/store';
import { collectGarbage, holdMessages, medianOfFive } from '../support/messages';

const EVENTS = 10_000;

function wire(id: string): string {
  let text = '';
  for (let i = 0; i < EVENTS; i++) {
    text += `event: murra\ndata: ${JSON.stringify({ type: 'message.delta', id, text: ' x' })}\n\n`;
  }
  return text;
}

function run(count: number): { total: number; applyOnly: number } {
  const id = holdMessages(count);
  const body = wire(id);
  // The body arrives in network-sized chunks, as from the service.
  const chunks: string[] = [];
  for (let i = 0; i < body.length; i += 1400) chunks.push(body.slice(i, i + 1400));
  collectGarbage();
  const reader = new FrameReader();
  let applied = 0;
  let applyTime = 0;
  const started = performance.now();
  for (const chunk of chunks) {
    for (const event of reader.push(chunk)) {
      const t = performance.now();
      applyEvent(event);
      applyTime += performance.now() - t;
      applied++;
    }
  }
  const total = performance.now() - started;
  const message = get().messages.get(id);
  const grown = message?.kind === 'text' ? message.text.de.length : 0;
  if (applied !== EVENTS || grown !== `Nachricht ${count - 1}`.length + 2 * EVENTS) {
    throw new Error(`wrong result: ${applied} events, text length ${grown}`);
  }
  return { total, applyOnly: applyTime };
}

run(1000); // warm-up
const medians: number[] = [];
for (const held of [100, 20_000]) {
  const best = medianOfFive(
    () => run(held),
    (result) => result.total,
  );
  medians.push(best.total);
  console.log(
    `message.delta x${EVENTS}, ${held} messages held: ${best.total.toFixed(1)} ms total, median of 5 ` +
      `(${best.applyOnly.toFixed(1)} ms in applyEvent, ${((best.total * 1000) / EVENTS).toFixed(1)} µs per event)`,
  );
}
console.log(`ratio (20,000 held / 100 held): ${(medians[1] / medians[0]).toFixed(2)}`);
