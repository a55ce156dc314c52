// Times 10,000 streamed text appends (`patchMessage`) with few and with many messages held.
// Run by bench/store.sh.
import { initialWorkspaceState } from '../web/core/store/initial';
import { patchMessage } from '../web/core/store/merge';
import { MessageList } from '../web/core/store/message-list';
import { messagesOfChat } from '../web/core/store/selectors';
import { get, subscribe, update } from '../web/core/store/store';
import type { Message } from '../web/core/store/types';

const APPENDS = 10_000;

function hold(count: number): string {
  const messages: Message[] = [];
  for (let i = 0; i < count; i++) {
    messages.push({
      id: `m${i}`,
      chatId: `c${i % 20}`,
      author: i % 2 ? 'b1' : 'p1',
      kind: 'text',
      text: { de: `Nachricht ${i}`, en: `Nachricht ${i}` },
      at: '09:00',
      sentAt: '2026-12-16T08:00:00Z',
    });
  }
  update(() => ({ ...initialWorkspaceState(), me: 'p1', messages: MessageList.from(messages) }));
  // Settle what is held (its id index, and the heap) so the figures time the appends alone.
  get().messages.indexOf('m0');
  (globalThis as { gc?: () => void }).gc?.();
  // The streamed reply is the newest message, as it is while a bot writes.
  return messages[count - 1].id;
}

function appendText(more: string) {
  return (m: Message): Message =>
    m.kind === 'text' ? { ...m, text: { de: m.text.de + more, en: m.text.de + more } } : m;
}

function run(count: number, withScreen = false): number {
  const id = hold(count);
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

// The machine is shared, so each figure is the median of five runs after a warm-up pass.
function median(count: number, withScreen = false): number {
  run(count, withScreen);
  const times = Array.from({ length: 5 }, () => run(count, withScreen)).sort((a, b) => a - b);
  return times[2];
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
