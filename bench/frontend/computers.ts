// Times, in Chromium against the real local cloud, the computers screen with 200 computers
// (from the click on its link to the painted rows), and an open terminal taking 2,000
// "computer.output" events within about one second (time to settle, longest frame).
import { CLOUD_URL, type TestCloud } from '../../tests/support/cloud';
import { openBrowser, presetSession, startCloud } from '../../tests/browser/harness';
import { report } from './report';

const COMPUTERS = 200;
const OUTPUT_EVENTS = 2000;

async function seed(cloud: TestCloud, workspaceId: string, me: string): Promise<void> {
  const computers = Array.from({ length: COMPUTERS }, (_, i) => ({
    id: `pc_bench${String(i).padStart(15, '0')}`,
    name: `Rechner ${i}`,
    status: i % 3 ? 'online' : 'offline',
    createdBy: me,
    lastSeen: new Date(Date.now() - i * 60_000).toISOString(),
    host: { de: `Host ${i}`, en: `Host ${i}` },
    os: 'Linux',
    docker: i % 2 === 0,
    version: '1.0.0',
    cpu: 8,
    ram: '16 GB',
  }));
  await cloud.records(workspaceId, 'computer', computers);
}

async function main(): Promise<void> {
  const cloud = await startCloud();
  const browser = await openBrowser();
  try {
    const account = await cloud.account('bench.pc@example.org', 'Bea Bench');
    await seed(cloud, account.workspaceId, account.personId);
    await presetSession(browser.context, account.token);
    const page = browser.page;
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(`${CLOUD_URL}/`);
    await page.locator('a[href="/computers"]').first().waitFor();
    const renderMs = await page.evaluate(
      (count) =>
        new Promise<number>((done) => {
          const start = performance.now();
          const watch = new MutationObserver(() => {
            // The list mounts the rows in view and keeps its last row mounted: both ends
            // drawn means the screen stands.
            const ends = [1, count].map((at) =>
              document.querySelector(
                `[aria-posinset="${at}"][aria-setsize="${count}"] .pc-row-item`,
              ),
            );
            if (ends.some((row) => row === null)) return;
            watch.disconnect();
            requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
          });
          watch.observe(document, { childList: true, subtree: true });
          document.querySelector<HTMLAnchorElement>('a[href="/computers"]')?.click();
        }),
      COMPUTERS,
    );
    report(`computers screen, ${COMPUTERS} computers, to painted rows`, renderMs, null, null);

    await page.getByRole('button', { name: 'Live ansehen' }).nth(1).click();
    await page.getByRole('log').waitFor();
    await page.evaluate(() => {
      const w = window as unknown as { __gaps: number[]; __last: number };
      w.__gaps = [];
      w.__last = performance.now();
      const tick = () => {
        const now = performance.now();
        w.__gaps.push(now - w.__last);
        w.__last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const id = `pc_bench${'1'.padStart(15, '0')}`;
    const started = Date.now();
    const jobs: Promise<void>[] = [];
    for (let i = 0; i < OUTPUT_EVENTS; i++) {
      jobs.push(
        cloud.event(account.workspaceId, {
          type: 'computer.output',
          computerId: id,
          jobId: 'job1',
          stream: i % 10 === 0 ? 'cmd' : i % 7 === 0 ? 'err' : 'out',
          data: `line ${i} with some output [TRESOR:API_KEY] text\n`,
        }),
      );
      if (jobs.length >= 40) await Promise.all(jobs.splice(0));
    }
    await Promise.all(jobs);
    const sentMs = Date.now() - started;
    await page.waitForFunction(
      (last) => document.querySelector('[role="log"]')?.textContent?.includes(last),
      `line ${OUTPUT_EVENTS - 1} with`,
      { timeout: 60000 },
    );
    const settledMs = Date.now() - started;
    const gaps = await page.evaluate(() => (window as unknown as { __gaps: number[] }).__gaps);
    const longest = Math.max(...gaps);
    const over50 = gaps.filter((g) => g > 50).length;
    console.log(
      `terminal, ${OUTPUT_EVENTS} output events sent in ${sentMs} ms: settled after ${settledMs} ms; ` +
        `longest frame ${longest.toFixed(1)} ms, ${over50} frames over 50 ms of ${gaps.length}`,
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
