// In Chromium against the real local cloud: how long the chats list of a workspace with 1,000
// chats and 20,000 messages takes to render, and how long the frame is that shows a new
// message moving its chat to the top.
import { join } from 'node:path';
import { CLOUD_URL } from '../../tests/support/cloud';
import { openBrowser, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';

// Bundled into a cache folder, so the front end is found from the repository root (the cwd).
const webDist = join(process.cwd(), 'web', 'dist');

const CHATS = 1000;
const MESSAGES = 20000;
const BOTS = 20;
const RUNS = 3;
const NEW_MESSAGES = 10;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main(): Promise<void> {
  const cloud = await startCloud({
    webDir: webDist,
    args: ['--recent-messages-per-chat', String(MESSAGES / CHATS + 5)],
  });
  try {
    const me = await cloud.account('bench-chats@example.org', 'Bea Bench');
    const ws = me.workspaceId;
    const bots = Array.from({ length: BOTS }, (_, i) =>
      testBot(`b${i}`, `Bot ${i}`, { createdBy: me.personId }),
    );
    await cloud.records(ws, 'bot', bots);
    const chats = Array.from({ length: CHATS }, (_, i) => ({
      id: `c${i}`,
      kind: i % 4 ? 'group' : 'bot',
      title: { de: `Chat ${i}`, en: `Chat ${i}` },
      members: [`b${i % BOTS}`, me.personId],
    }));
    await cloud.records(ws, 'chat', chats);
    const start = Date.UTC(2026, 11, 1, 8, 0, 0);
    const messages = Array.from({ length: MESSAGES }, (_, i) => ({
      id: `m${i}`,
      chatId: `c${i % CHATS}`,
      author: i % 2 ? `b${i % BOTS}` : me.personId,
      kind: 'text',
      text: { de: `Nachricht ${i} mit etwas Text.`, en: `Message ${i} with some text.` },
      at: new Date(start + i * 1000).toISOString(),
    }));
    for (let i = 0; i < messages.length; i += 2000) {
      await cloud.records(ws, 'message', messages.slice(i, i + 2000));
    }

    const session = await openBrowser();
    try {
      await presetSession(session.context, me.token);
      await session.context.addInitScript((id) => localStorage.setItem('murra.workspace', id), ws);
      const { page } = session;
      // From the bootstrap answer's arrival to the first frame showing `selector`.
      const renderAt = async (path: string, selector: string) => {
        await page.goto(`${CLOUD_URL}${path}`);
        await page.locator(selector).first().waitFor({ timeout: 60000 });
        return page.evaluate(
          () =>
            new Promise<number>((done) =>
              requestAnimationFrame(() => {
                const boot = performance
                  .getEntriesByType('resource')
                  .find((e) => e.name.includes('/api/bootstrap')) as PerformanceResourceTiming;
                done(performance.now() - (boot?.responseEnd ?? 0));
              }),
            ),
        );
      };
      // The same workspace on a screen without the list: the share of the frame and sidebar.
      const home: number[] = [];
      for (let run = 0; run < RUNS; run++)
        home.push(await renderAt('/', 'a.mf-row[href="/chat/c0"]'));
      const renders: number[] = [];
      for (let run = 0; run < RUNS; run++)
        renders.push(await renderAt('/chats', '[data-chat="c0"]'));
      console.log(
        `home with the same workspace (sidebar of ${CHATS} chats): median ${median(home).toFixed(0)} ms after the bootstrap answer`,
      );
      const rows = await page.locator('[data-chat]').count();
      console.log(
        `chats list first render, ${CHATS} chats and ${MESSAGES} messages (${rows} rows): median ${median(renders).toFixed(0)} ms after the bootstrap answer (runs: ${renders.map((r) => r.toFixed(0)).join(', ')})`,
      );

      // Each new message goes to a chat far down the list; the frame in which the list changes
      // is measured from the frame before it.
      const frames: number[] = [];
      for (let i = 0; i < NEW_MESSAGES; i++) {
        const chatId = `c${500 + i}`;
        await page.evaluate(() => {
          const w = window as unknown as { __gap: Promise<number> };
          const list = document.querySelector('.cl-list');
          w.__gap = new Promise<number>((done) => {
            let last = performance.now();
            let changed = false;
            const observer = new MutationObserver(() => (changed = true));
            if (list)
              observer.observe(list, { childList: true, subtree: true, characterData: true });
            const tick = (t: number) => {
              if (changed) {
                observer.disconnect();
                done(t - last);
                return;
              }
              last = t;
              requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
          });
        });
        await cloud.record(ws, 'message', {
          id: `new${i}`,
          chatId,
          author: `b${i % BOTS}`,
          kind: 'text',
          text: { de: `Neu ${i}`, en: `New ${i}` },
          at: new Date().toISOString(),
        });
        frames.push(
          await page.evaluate(() => (window as unknown as { __gap: Promise<number> }).__gap),
        );
        const first = await page.locator('[data-chat]').first().getAttribute('data-chat');
        if (first !== chatId) throw new Error(`chat ${chatId} did not move to the top (${first})`);
      }
      console.log(
        `chats list re-render on a new message: median frame ${median(frames).toFixed(1)} ms, longest ${Math.max(...frames).toFixed(1)} ms (${NEW_MESSAGES} messages)`,
      );
    } finally {
      await session.close();
    }
  } finally {
    await cloud.dispose();
  }
}

await main();
