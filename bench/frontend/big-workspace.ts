// The big workspace the start-up benchmarks and their diagnostics load: people, bots, chats,
// routines, computers and messages seeded through the cloud's test control, and the watch for
// the app's first frame with its chat rows.
import type { Page } from 'playwright-core';
import { startCloud } from '../../tests/browser/harness';
import type { TestCloud } from '../../tests/support/cloud';
import { messageRecord } from '../../tests/support/records';
import { testBot } from '../../web/core/testing/fixtures';

/** The full size; the benchmarks also load a quarter, half and twice of it. */
export const FULL = {
  people: 50,
  bots: 100,
  chats: 1000,
  messages: 20000,
  routines: 200,
  computers: 50,
};
const shapes = ['square', 'blob', 'flower', 'star', 'drop', 'cloud'];
const colors = ['#6f95ff', '#3fcf8a', '#f2a13a', '#b394ff', '#ff8fb1', '#4fd1e8'];

/** The cloud the big workspace is loaded from: the suites' browser build (or the one named by
 * MURRA_BENCH_WEB_DIR), and the 100 newest messages of each chat in the snapshot. */
export function startBigWorkspaceCloud(): Promise<TestCloud> {
  return startCloud({
    args: ['--recent-messages-per-chat', '100'],
    webDir: process.env.MURRA_BENCH_WEB_DIR,
  });
}

export interface Size {
  factor: number;
  people: number;
  bots: number;
  chats: number;
  messages: number;
  routines: number;
  computers: number;
}

/** Message `i` of a benchmark's workspace: a short text in both languages, sent at `at`. */
export function benchMessage(i: number, chatId: string, author: string, at: string) {
  return messageRecord({
    id: `m${i}`,
    chatId,
    author,
    text: { de: `Nachricht ${i} mit etwas Text darin`, en: `Message ${i} with some text in it` },
    at,
    sentAt: at,
  });
}

export async function seedBigWorkspace(cloud: TestCloud, size: Size, tag: string) {
  const me = await cloud.account(`bench-${tag}@example.org`, `Bea ${tag}`);
  const ws = me.workspaceId;
  for (let i = 1; i < size.people; i++) {
    await cloud.member(me, `p${i}-${tag}@example.org`, `Person ${i}`);
  }
  const bots = Array.from({ length: size.bots }, (_, i) =>
    testBot(`b${i}`, `Bot${i}`, {
      role: { de: 'Recherche', en: 'Research' },
      shape: shapes[i % 6],
      color: colors[i % 6],
      status: ['idle', 'working', 'waiting', 'live'][i % 4],
      pinned: i < 4,
      createdBy: me.personId,
    }),
  );
  await cloud.records(ws, 'bot', bots);
  const chats = Array.from({ length: size.chats }, (_, i) => {
    const group = i % 3 === 0;
    return {
      id: `c${i}`,
      kind: group ? 'group' : 'bot',
      title: group
        ? { de: `Gruppe ${i}`, en: `Group ${i}` }
        : { de: `Bot${i % size.bots}`, en: `Bot${i % size.bots}` },
      members: [me.personId, `b${i % size.bots}`],
    };
  });
  await cloud.records(ws, 'chat', chats);
  // Chat c{k} for k below the bot count is bot b{k}'s.
  const routines = Array.from({ length: size.routines }, (_, i) => ({
    id: `r${i}`,
    botId: `b${i % size.bots}`,
    chatId: `c${i % size.bots}`,
    title: { de: `Routine ${i}`, en: `Routine ${i}` },
    prompt: 'Fass den Stand zusammen.',
    kind: 'daily',
    time: '08:00',
    day: 1,
    enabled: i % 5 !== 0,
    nextRunAt: '',
    lastRunAt: null,
    lastStatus: null,
  }));
  await cloud.records(ws, 'routine', routines);
  const computers = Array.from({ length: size.computers }, (_, i) => ({
    id: `pc${i}`,
    name: `Rechner ${i}`,
    status: 'offline',
    createdBy: me.personId,
    lastSeen: null,
  }));
  await cloud.records(ws, 'computer', computers);
  const start = Date.UTC(2026, 11, 16, 8, 0, 0);
  for (let from = 0; from < size.messages; from += 2500) {
    const batch = [];
    for (let i = from; i < Math.min(size.messages, from + 2500); i++) {
      const at = new Date(start + i * 7000).toISOString();
      batch.push(
        benchMessage(i, `c${i % size.chats}`, i % 2 ? `b${i % size.bots}` : me.personId, at),
      );
    }
    await cloud.records(ws, 'message', batch);
  }
  return me;
}

// Marks when the app's frame with its chat rows is in the document and a frame has followed.
export function watchFrame(): void {
  const w = window as unknown as {
    __paintAt?: number;
    __elements?: number;
    __svgs?: number;
    __frameParts?: string;
  };
  const watch = new MutationObserver(() => {
    if (w.__paintAt || !document.querySelector('.mf-group .mf-row')) return;
    watch.disconnect();
    requestAnimationFrame(() =>
      setTimeout(() => {
        w.__paintAt = performance.now();
        performance.mark('paint-at');
        w.__elements = document.getElementsByTagName('*').length;
        w.__svgs = document.getElementsByTagName('svg').length;
        const inside = (sel: string) =>
          document.querySelector(sel)?.getElementsByTagName('*').length ?? 0;
        w.__frameParts = `sidebar ${inside('.mf-sidebar')}, main ${inside('#main')}, animations ${document.getAnimations().length}`;
      }, 0),
    );
  });
  watch.observe(document, { childList: true, subtree: true });
}

/** Milliseconds from the bootstrap answer's last byte to the first frame after it. */
export async function paintAfterAnswer(page: Page, url: string): Promise<number> {
  await page.goto(url);
  await page.waitForFunction(() => (window as { __paintAt?: number }).__paintAt, undefined, {
    timeout: 60000,
  });
  return page.evaluate(() => {
    const entry = performance
      .getEntriesByType('resource')
      .find((e) => e.name.endsWith('/api/bootstrap')) as PerformanceResourceTiming | undefined;
    return ((window as { __paintAt?: number }).__paintAt ?? NaN) - (entry?.responseEnd ?? NaN);
  });
}
