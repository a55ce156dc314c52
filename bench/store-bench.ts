// Times 10,000 streamed text appends (`patchMessage`) with few and with many messages held.
// Run by bench/store.sh.
import { patchMessage } from '../web/core/store/merge';
import { messagesOfChat } from '../web/core/store/selectors';
import { get, subscribe } from '../web/core/store/store';
import type { Message } from '../web/core/store/types';
import { holdMessages } from './support/messages';
import { median, report } from './support/table';

const APPENDS = 10_000;

function appendText(more: string) {
  return (m: Message): Message =>
    m.kind === 'text' ? { ...m, text: { de: m.text.de + more, en: m.text.de + more } } : m;
}

function run(count: number, withScreen = false, chats = 20): number {
  const id = holdMessages(count, chats);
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

// The cases take turns in every round after a warm-up pass of each, so a busy moment of the
// shared machine falls on all of them; each figure is the median of its rounds. The cost must
// not grow with the messages held, so the run with 100 held is the floor of the appends alone.
// A screen reading its chat gets a new array of the chat's messages after every append, which
// costs with the chat's length whatever is held elsewhere; so its floor reads a chat just as
// long (1,000 messages: 20,000 over 20 chats) in a store holding that chat alone.
const ROUNDS = 7;
const cases = [
  { key: 'few', count: 100, withScreen: false, chats: 20 },
  { key: 'many', count: 20_000, withScreen: false, chats: 20 },
  { key: 'screen-floor', count: 1_000, withScreen: true, chats: 1 },
  { key: 'screen', count: 20_000, withScreen: true, chats: 20 },
] as const;
const times = new Map<string, number[]>(cases.map((c) => [c.key, []]));
for (const c of cases) run(c.count, c.withScreen, c.chats);
for (let round = 0; round < ROUNDS; round++) {
  for (let i = 0; i < cases.length; i++) {
    const c = cases[(round + i) % cases.length];
    times.get(c.key)!.push(run(c.count, c.withScreen, c.chats));
  }
}
const ms = (key: string) => `${median(times.get(key)!).toFixed(1)} ms`;
report({
  name: `store: patchMessage x${APPENDS} with 100 messages held`,
  figure: ms('few'),
  note: `[median of ${ROUNDS}]`,
});
report({
  name: `store: patchMessage x${APPENDS} with 20,000 messages held`,
  figure: ms('many'),
  goal: 'within 1.5x of the floor',
  floor: ms('few'),
  note: `[floor: the same with 100 held; median of ${ROUNDS}]`,
});
report({
  name: `store: patchMessage x${APPENDS} with 20,000 held and a chat screen reading its chat`,
  figure: ms('screen'),
  goal: 'within 1.5x of the floor',
  floor: ms('screen-floor'),
  note:
    `[floor: the same screen reading its chat of 1,000 with only that chat held; ` +
    `the appends alone with 100 held: ${ms('few')}; median of ${ROUNDS}]`,
});
