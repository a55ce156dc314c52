// In Chromium against the real local cloud: how long a chat holding 5,000 messages takes to
// render, and the frame rate while 500 "message.delta" events stream into its last message.
import { join } from 'node:path';
import { CLOUD_URL } from '../../tests/support/cloud';
import { openBrowser, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';

// Bundled into a cache folder, so the front end is found from the repository root (the cwd).
const webDist = join(process.cwd(), 'web', 'dist');

const MESSAGES = 5000;
const DELTAS = 500;
const RUNS = 3;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main(): Promise<void> {
  const cloud = await startCloud({
    webDir: webDist,
    args: ['--recent-messages-per-chat', String(MESSAGES + 10)],
  });
  try {
    const me = await cloud.account('bench-chat@example.org', 'Bea Bench');
    const ws = me.workspaceId;
    await cloud.record(
      ws,
      'bot',
      testBot('b_bench', 'Nova', {
        role: { de: 'Recherche', en: 'Research' },
        status: 'working',
        createdBy: me.personId,
      }),
    );
    await cloud.record(ws, 'chat', {
      id: 'c_big',
      kind: 'bot',
      title: { de: 'Nova', en: 'Nova' },
      members: ['b_bench', me.personId],
    });
    const start = Date.UTC(2026, 11, 1, 8, 0, 0);
    const jobs: Promise<unknown>[] = [];
    for (let i = 0; i <= MESSAGES; i++) {
      const last = i === MESSAGES;
      jobs.push(
        cloud.record(ws, 'message', {
          id: last ? 'm_stream' : `m${i}`,
          chatId: 'c_big',
          author: last || i % 2 ? 'b_bench' : me.personId,
          kind: 'text',
          text: last
            ? { de: '', en: '' }
            : {
                de: `Nachricht ${i}: ein paar Sätze Text, damit die Zeile echt aussieht.`,
                en: `Message ${i}: a few sentences of text so the row looks real.`,
              },
          at: new Date(start + i * 1000).toISOString(),
        }),
      );
      if (jobs.length >= 50) await Promise.all(jobs.splice(0));
    }
    await Promise.all(jobs);

    const session = await openBrowser();
    try {
      await presetSession(session.context, me.token);
      await session.context.addInitScript((id) => localStorage.setItem('murra.workspace', id), ws);
      const { page } = session;
      const renders: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        await page.goto(`${CLOUD_URL}/chat/c_big`);
        await page
          .locator('[data-message-id="m4999"]')
          .waitFor({ timeout: 60000 })
          .catch(async (error: unknown) => {
            const rows = await page.locator('.ch-row').count();
            const text = (await page.locator('body').innerText()).slice(0, 600);
            throw new Error(`${String(error)}\nrows: ${rows}\n${text}`);
          });
        // From the bootstrap answer's arrival to the first frame showing the chat's end.
        const ms = await page.evaluate(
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
        renders.push(ms);
      }
      console.log(
        `chat first render, ${MESSAGES} messages: median ${median(renders).toFixed(0)} ms after the bootstrap answer (runs: ${renders.map((r) => r.toFixed(0)).join(', ')})`,
      );

      await page.evaluate(() => {
        const w = window as unknown as { __frames: number[]; __stop: boolean };
        w.__frames = [];
        w.__stop = false;
        const tick = (t: number) => {
          w.__frames.push(t);
          if (!w.__stop) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      const began = Date.now();
      for (let i = 0; i < DELTAS; i++) {
        await cloud.event(ws, { type: 'message.delta', id: 'm_stream', text: `wort${i} ` });
      }
      await page.waitForFunction(
        (n) =>
          (document.querySelector('[data-message-id="m_stream"]')?.textContent ?? '').includes(
            `wort${n - 1} `,
          ),
        DELTAS,
        { timeout: 60000 },
      );
      const sendMs = Date.now() - began;
      const frames = await page.evaluate(() => {
        const w = window as unknown as { __frames: number[]; __stop: boolean };
        w.__stop = true;
        return w.__frames;
      });
      const gaps = frames.slice(1).map((t, i) => t - frames[i]);
      const span = frames[frames.length - 1] - frames[0];
      const budget = 1000 / 60;
      const dropped = gaps.reduce((sum, g) => sum + Math.max(0, Math.round(g / budget) - 1), 0);
      const longest = Math.max(...gaps);
      const gap = await page
        .locator('.ch-list')
        .evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
      console.log(
        `${DELTAS} deltas over ${sendMs} ms: ${((frames.length - 1) / (span / 1000)).toFixed(1)} frames/s, ${dropped} dropped frames (60 Hz budget), longest frame gap ${longest.toFixed(0)} ms; list end ${gap.toFixed(0)} px away afterwards`,
      );
    } finally {
      await session.close();
    }
  } finally {
    await cloud.dispose();
  }
}

await main();
