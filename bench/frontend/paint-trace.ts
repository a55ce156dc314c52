// Diagnostic, not part of `make bench`: the big workspace (50 people, 100 bots, 1,000 chats,
// 20,000 messages) loaded warm in Chromium, then MURRA_TRACE_RUNS (3) more loads each with a
// performance trace (timeline, V8 samples, user timing) written to MURRA_TRACE_OUT-N.json, for
// finding where the time from the bootstrap answer to the first frame goes. The path loaded is
// MURRA_TRACE_PATH ("/"); with MURRA_TRACE_LOG set, the page's counts of elements are printed.
// Run it as bench/workspace-paint.sh runs its bundle (run_bundle in bench/support).
import { writeFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { CLOUD_URL } from '../../tests/support/cloud';
import { launchChromium, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';

const N = { people: 50, bots: 100, chats: 1000, messages: 20000 };
const shapes = ['square', 'blob', 'flower', 'star', 'drop', 'cloud'];
const colors = ['#6f95ff', '#3fcf8a', '#f2a13a', '#b394ff', '#ff8fb1', '#4fd1e8'];

function watchFrame(): void {
  const w = window as unknown as { __paintAt?: number };
  const watch = new MutationObserver(() => {
    if (w.__paintAt || !document.querySelector('.mf-group .mf-row')) return;
    watch.disconnect();
    requestAnimationFrame(() =>
      setTimeout(() => {
        w.__paintAt = performance.now();
        performance.mark('paint-at');
        const count = (sel: string) =>
          document.querySelector(sel)?.getElementsByTagName('*').length ?? 0;
        console.log(
          `elements ${document.getElementsByTagName('*').length} sidebar ${count('.mf-sidebar')} main ${count('#main')} svg ${document.getElementsByTagName('svg').length} animations ${document.getAnimations().length} sheets ${document.styleSheets.length}`,
        );
      }, 0),
    );
  });
  watch.observe(document, { childList: true, subtree: true });
}

async function load(page: Page): Promise<number> {
  await page.goto(`${CLOUD_URL}${process.env.MURRA_TRACE_PATH ?? '/'}`);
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

async function main(): Promise<void> {
  const cloud = await startCloud({
    args: ['--recent-messages-per-chat', '100'],
    webDir: process.env.MURRA_BENCH_WEB_DIR,
  });
  const browser = await launchChromium();
  try {
    const me = await cloud.account('trace@example.org', 'Bea');
    const ws = me.workspaceId;
    for (let i = 1; i < N.people; i++) await cloud.member(me, `p${i}@example.org`, `Person ${i}`);
    await cloud.records(
      ws,
      'bot',
      Array.from({ length: N.bots }, (_, i) =>
        testBot(`b${i}`, `Bot${i}`, {
          role: { de: 'Recherche', en: 'Research' },
          shape: shapes[i % 6],
          color: colors[i % 6],
          status: ['idle', 'working', 'waiting', 'live'][i % 4],
          pinned: i < 4,
          createdBy: me.personId,
        }),
      ),
    );
    await cloud.records(
      ws,
      'chat',
      Array.from({ length: N.chats }, (_, i) => ({
        id: `c${i}`,
        kind: i % 3 === 0 ? 'group' : 'bot',
        title:
          i % 3 === 0
            ? { de: `Gruppe ${i}`, en: `Group ${i}` }
            : { de: `Bot${i % 100}`, en: `Bot${i % 100}` },
        members: [me.personId, `b${i % N.bots}`],
      })),
    );
    const start = Date.UTC(2026, 11, 16, 8, 0, 0);
    for (let from = 0; from < N.messages; from += 2500) {
      const batch = [];
      for (let i = from; i < from + 2500; i++) {
        const at = new Date(start + i * 7000).toISOString();
        batch.push({
          id: `m${i}`,
          chatId: `c${i % N.chats}`,
          author: i % 2 ? `b${i % N.bots}` : me.personId,
          kind: 'text',
          text: { de: `Nachricht ${i}`, en: `Message ${i}` },
          at,
          sentAt: at,
        });
      }
      await cloud.records(ws, 'message', batch);
    }
    const context = await browser.newContext({
      viewport: { width: 1280, height: 860 },
      locale: 'de-DE',
    });
    await presetSession(context, me.token);
    await context.addInitScript((id) => localStorage.setItem('murra.workspace', id), ws);
    await context.addInitScript(watchFrame);
    const page = await context.newPage();
    page.on('console', (m) => {
      if (process.env.MURRA_TRACE_LOG) console.log('console:', m.text());
    });
    for (let i = 0; i < 3; i++) console.log('warm', (await load(page)).toFixed(1));
    const cdp = await context.newCDPSession(page);
    const traces = Number(process.env.MURRA_TRACE_RUNS ?? 3);
    for (let run = 0; run < traces; run++) {
      const chunks: unknown[] = [];
      const collect = (e: { value: unknown[] }) => chunks.push(...e.value);
      cdp.on('Tracing.dataCollected', collect);
      const done = new Promise<void>((r) => cdp.once('Tracing.tracingComplete', () => r()));
      await cdp.send('Tracing.start', {
        categories: [
          'devtools.timeline',
          'disabled-by-default-devtools.timeline',
          'disabled-by-default-devtools.timeline.frame',
          'v8.execute',
          'v8',
          'blink.user_timing',
          'loading',
          'toplevel',
          'disabled-by-default-v8.cpu_profiler',
        ].join(','),
        transferMode: 'ReportEvents',
      });
      console.log('traced', (await load(page)).toFixed(1));
      await cdp.send('Tracing.end');
      await done;
      cdp.off('Tracing.dataCollected', collect);
      writeFileSync(
        `${process.env.MURRA_TRACE_OUT ?? '/tmp/paint-trace'}-${run}.json`,
        JSON.stringify(chunks),
      );
    }
  } finally {
    await browser.close().catch(() => {});
    await cloud.dispose();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
