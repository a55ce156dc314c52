// In Chromium against the real local cloud: how long a chat takes to render from the bootstrap
// answer, at 1,250, 2,500, 5,000 and 10,000 messages, each beside its floor measured in the
// same run (the same answer parsed, every time formatted and the rows of the app's first frame
// added as static markup, then the task after the next frame). The app's figure ends at the
// same point after its first frame showing the chat's end; that frame is the whole screen (the
// sidebar, the chat's header, details column and composer, and the rows that fill the list),
// the rest of the list's window follows a frame later. Each page says on the console when its
// frame is out, so nothing of the harness runs in the page while it is timed. Then the frame
// rate while 500 "message.delta" events stream into the last message of the 5,000-message chat.
import type { Page } from 'playwright-core';
import { type TestCloud } from '../../tests/support/cloud';
import { launchChromium, startCloud } from '../../tests/browser/harness';
import { interleaved, openBenchPage } from '../frontend/bench-page';
import {
  appRender,
  FIRST_FRAME_MARK,
  FLOOR_PAGE,
  floorRender,
  seed,
  watchFirstFrame,
} from './chat-setup';
import { tracedLoadCpu } from '../frontend/trace-cpu';
import { median, report, reportGrowth } from '../frontend/report';

// MURRA_BENCH_SIZES (comma-separated) measures only those sizes, when looking into one.
const SIZES = (process.env.MURRA_BENCH_SIZES ?? '1250,2500,5000,10000').split(',').map(Number);
const STREAM_SIZE = 5000;
const DELTAS = 500;
const RUNS = Number(process.env.MURRA_BENCH_RUNS ?? 5);
const GOAL_MS = 100;
const CPU_RUNS = Number(process.env.MURRA_BENCH_CPU_RUNS ?? 3);

async function stream(cloud: TestCloud, ws: string, page: Page): Promise<void> {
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
}

async function main(): Promise<void> {
  const cloud = await startCloud({
    webDir: process.env.MURRA_BENCH_WEB_DIR,
    // The cloud keeps at most 10,000 per chat; the largest chat's oldest message may fall out.
    args: ['--recent-messages-per-chat', String(Math.min(10000, Math.max(...SIZES) + 10))],
  });
  const browser = await launchChromium();
  try {
    const figures: number[] = [];
    const cpuLines: (() => void)[] = [];
    for (const count of SIZES) {
      const me = await seed(cloud, count);
      const { context, page } = await openBenchPage(browser, me, watchFirstFrame, {
        watchArg: `m${count - 1}`,
        floorPage: FLOOR_PAGE,
      });
      try {
        // Warm-up, not measured: the second load runs the code the browser compiled and cached.
        await appRender(page);
        await appRender(page);
        await floorRender(page);
        const runs = await interleaved(
          RUNS,
          () => appRender(page),
          () => floorRender(page),
        );
        const figure = median(runs.app);
        report(
          `chat first render, ${count} messages`,
          figure,
          count === STREAM_SIZE ? GOAL_MS : null,
          median(runs.floor),
          `[app runs ${runs.app.map((v) => v.toFixed(0)).join(', ')}]`,
        );
        figures.push(figure);
        // The same span by the main thread's processor time, which other work on a busy
        // machine stretches far less than the clock, beside the floor's; printed at the end.
        const cpu = await interleaved(
          CPU_RUNS,
          () => tracedLoadCpu(page, () => appRender(page), FIRST_FRAME_MARK),
          () => tracedLoadCpu(page, () => floorRender(page), FIRST_FRAME_MARK),
        );
        cpuLines.push(() =>
          report(
            `chat first render main-thread CPU, ${count} messages`,
            median(cpu.app),
            null,
            median(cpu.floor),
            `[from the answer to the frame; app runs ${cpu.app.map((v) => v.toFixed(0)).join(', ')}]`,
          ),
        );
        if (count === STREAM_SIZE) {
          await appRender(page);
          await stream(cloud, me.workspaceId, page);
        }
      } finally {
        await context.close();
      }
    }
    reportGrowth('chat first render', SIZES, figures);
    for (const line of cpuLines) line();
  } finally {
    await browser.close();
    await cloud.dispose();
  }
}

await main();
