// What the store benchmarks share: a store holding many text messages, and the median of five timed runs.
import { initialWorkspaceState } from '../../web/core/store/initial';
import { MessageList } from '../../web/core/store/message-list';
import { get, update } from '../../web/core/store/store';
import type { Message } from '../../web/core/store/types';

/** Frees what earlier runs left behind, when Node runs with --expose-gc. */
export function collectGarbage(): void {
  (globalThis as { gc?: () => void }).gc?.();
}

/**
 * Fills a fresh store with `count` text messages spread over `chats` chats and returns the id of the newest, the one
 * a bot streams into while it writes.
 */
export function holdMessages(count: number, chats = 20): string {
  const messages: Message[] = [];
  for (let i = 0; i < count; i++) {
    messages.push({
      id: `m${i}`,
      chatId: `c${i % chats}`,
      author: i % 2 ? 'b1' : 'p1',
      kind: 'text',
      text: { de: `Nachricht ${i}`, en: `Nachricht ${i}` },
      at: '09:00',
      sentAt: '2026-12-16T08:00:00Z',
    });
  }
  update(() => ({ ...initialWorkspaceState(), me: 'p1', messages: MessageList.from(messages) }));
  // Settle what is held (its id index, and the heap) so the figures time the work alone.
  get().messages.indexOf('m0');
  collectGarbage();
  return messages[count - 1].id;
}

/** Runs `once` five times and keeps the middle result by `time`: the machine is shared, so single runs wander. */
export function medianOfFive<T>(once: () => T, time: (result: T) => number): T {
  const runs = Array.from({ length: 5 }, once).sort((a, b) => time(a) - time(b));
  return runs[2];
}
