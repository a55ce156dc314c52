// Times, in Chromium against the real local cloud, how long the front end takes from the
// bootstrap answer to the first paint of the loaded frame, for a large seeded workspace.
import { CLOUD_URL, type TestCloud } from '../../tests/support/cloud';
import { openBrowser, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';
import { benchMessage } from './big-workspace';

const BOTS = 40;
const CHATS = 120;
const MESSAGES = 4000;
const RUNS = 5;

const shapes = ['square', 'blob', 'flower', 'star', 'drop', 'cloud'];
const colors = ['#6f95ff', '#3fcf8a', '#f2a13a', '#b394ff', '#ff8fb1', '#4fd1e8'];

async function seed(cloud: TestCloud, workspaceId: string, me: string): Promise<void> {
  const jobs: Promise<unknown>[] = [];
  const flush = async () => {
    await Promise.all(jobs);
    jobs.length = 0;
  };
  for (let i = 0; i < BOTS; i++) {
    jobs.push(
      cloud.record(
        workspaceId,
        'bot',
        testBot(`b${i}`, `Bot${i}`, {
          role: { de: 'Recherche', en: 'Research' },
          shape: shapes[i % 6],
          color: colors[i % 6],
          status: ['idle', 'working', 'waiting', 'live'][i % 4],
          model: { name: 'claude' },
          pinned: i < 4,
          createdBy: me,
        }),
      ),
    );
  }
  await flush();
  for (let i = 0; i < CHATS; i++) {
    const group = i % 3 === 0;
    jobs.push(
      cloud.record(workspaceId, 'chat', {
        id: `c${i}`,
        kind: group ? 'group' : 'bot',
        title: {
          de: group ? `Gruppe ${i}` : `Bot${i % BOTS}`,
          en: group ? `Group ${i}` : `Bot${i % BOTS}`,
        },
        members: [me, `b${i % BOTS}`],
      }),
    );
  }
  await flush();
  for (let i = 0; i < MESSAGES; i++) {
    const at = new Date(Date.UTC(2026, 11, 16, 8, 0, 0) + i * 1000).toISOString();
    jobs.push(
      cloud.record(
        workspaceId,
        'message',
        benchMessage(i, `c${i % CHATS}`, i % 2 ? `b${i % BOTS}` : me, at),
      ),
    );
    if (jobs.length >= 50) await flush();
  }
  await flush();
}

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main(): Promise<void> {
  const cloud = await startCloud();
  const browser = await openBrowser();
  try {
    const account = await cloud.account('bench@example.org', 'Bea Bench');
    await seed(cloud, account.workspaceId, account.personId);
    await presetSession(browser.context, account.token);
    await browser.context.addInitScript(() => {
      const w = window as unknown as { __framePaintAt?: number };
      const watch = new MutationObserver(() => {
        if (w.__framePaintAt || !document.querySelector('.mf')) return;
        watch.disconnect();
        // The frame is in the document; the paint follows the next animation frame.
        requestAnimationFrame(() => setTimeout(() => (w.__framePaintAt = performance.now()), 0));
      });
      watch.observe(document, { childList: true, subtree: true });
    });
    const page = browser.page;
    page.on('pageerror', (e) => console.error('page error:', e.message));
    const figures: number[] = [];
    let size = 0;
    let messages = 0;
    for (let run = 0; run < RUNS + 1; run++) {
      await page.goto(`${CLOUD_URL}/`);
      await page
        .waitForFunction(() => (window as { __framePaintAt?: number }).__framePaintAt)
        .catch(async (error: unknown) => {
          const text = await page.evaluate(() => document.body.innerText.slice(0, 400));
          throw new Error(`${String(error)}\npage shows: ${text}`);
        });
      const result = await page.evaluate(() => {
        const entry = performance
          .getEntriesByType('resource')
          .find((e) => e.name.endsWith('/api/bootstrap')) as PerformanceResourceTiming | undefined;
        return {
          answered: entry?.responseEnd ?? NaN,
          painted: (window as { __framePaintAt?: number }).__framePaintAt ?? NaN,
          size: entry?.encodedBodySize ?? 0,
        };
      });
      size = result.size;
      if (run > 0) figures.push(result.painted - result.answered); // the first run warms the caches
    }
    const answer = await (
      await fetch(`${CLOUD_URL}/api/bootstrap`, {
        headers: { authorization: `Bearer ${account.token}` },
      })
    ).json();
    messages = Array.isArray(answer.messages) ? answer.messages.length : 0;
    console.log(
      `bootstrap answer to first paint of the loaded frame: ${median(figures).toFixed(1)} ms ` +
        `(median of ${RUNS}; min ${Math.min(...figures).toFixed(1)}, max ${Math.max(...figures).toFixed(1)}) ` +
        `for ${BOTS} bots, ${CHATS} chats, ${messages} messages in a ${(size / 1024).toFixed(0)} KiB answer`,
    );
  } finally {
    await browser.close();
    await cloud.dispose();
  }
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
