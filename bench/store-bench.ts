// Times 10,000 streamed text appends (`patchMessage`) with few and with many messages held.
// Run by bench/store.sh.
import { patchMessage } from '../web/core/store/merge';
import { messagesOfChat } from '../web/core/store/selectors';
import { get, subscribe } from '../web/core/store/store';
import type { Message } from '../web/core/store/types';
import { holdMessages, medianOfFive } from './support/messages';

const APPENDS = 10_000;

function appendText(more: string) {
  return (m: Message): Message =>
    m.kind === 'text' ? { ...m, text: { de: m.text.de + more, en: m.text.de + more } } : m;
}

function run(count: number, withScreen = false): number {
  const id = holdMessages(count);
  // A chat screen reads its chat's messages after every change, as the store hook does.
  const chatId = get().messages.get(id)?.chatId ?? '';
  const stop = withScreen ? subscribe((s) => void messagesOfChat(s, chatId)) : () => {};
  const piece = appendText(' x');
  const started = performance.now();
  for (let i = 0; i < APPENDS; i++) patchMessage(id, piece);
  const elapsed = performance.now() - started;
  stop();
  const last = get().messages.get(id);
  if (last?.kind !== 'text' || last.text.de.length < APPENDS * 2) throw new Error('appends lost');
  return elapsed;
}

// Each figure is the median of five runs after a warm-up pass.
function median(count: number, withScreen = false): number {
  run(count, withScreen);
  return medianOfFive(
    () => run(count, withScreen),
    (elapsed) => elapsed,
  );
}

const few = median(100);
const many = median(20_000);
console.log(
  `patchMessage x${APPENDS} with 100 messages held:    ${few.toFixed(1)} ms (median of 5)`,
);
console.log(
  `patchMessage x${APPENDS} with 20,000 messages held: ${many.toFixed(1)} ms (median of 5)`,
);
console.log(`ratio (20,000 / 100): ${(many / few).toFixed(2)}`);
const screen = median(20_000, true);
console.log(
  `patchMessage x${APPENDS} with 20,000 held and a chat screen reading its chat: ${screen.toFixed(1)} ms`,
);
