// Where the time of one warm chat render goes, from the bootstrap answer's arrival to the task
// after the first frame that shows the chat's end: the renderer's main thread by trace event
// (script, style, layout, paint, garbage collection) with the idle time between them, and the
// script by function from a sampling profile of the same run. Not part of `make bench`: run it
// by hand (bench/chat/profile.sh) when the chat's first render needs explaining.
import { writeFileSync } from 'node:fs';
import type { CDPSession, Page } from 'playwright-core';
import {
  answerToMark,
  mainThread,
  ms,
  readTrace,
  startTrace,
  scriptByFunction,
  table,
  type Profile,
} from '../support/trace-profile';
import { launchChromium, startCloud } from '../../tests/browser/harness';
import { openBenchPage } from '../frontend/bench-page';
import { median } from '../frontend/report';
import { appRender, seed, watchFirstFrame } from './chat-setup';

const SIZE = Number(process.env.MURRA_PROFILE_SIZE ?? 5000);
const WARM = 3;
// Traced runs whose main-thread CPU time is printed before the detailed one.
const RUNS = Number(process.env.MURRA_PROFILE_RUNS ?? 0);
// A sampling profile of the script besides the trace; it slows the script down somewhat.
const SAMPLES = process.env.MURRA_PROFILE_SAMPLES !== '0';

// One app render under a trace (and a sampling profile when `samples`), with the span from the
// bootstrap answer's end to the first frame's mark on the renderer's main thread.
async function tracedRun(page: Page, cdp: CDPSession, samples: boolean) {
  await startTrace(cdp, samples);
  const figure = await appRender(page);
  const profile = samples
    ? ((await cdp.send('Profiler.stop')) as unknown as { profile: Profile }).profile
    : null;
  const events = await readTrace(cdp);
  return {
    figure,
    events,
    profile,
    ...answerToMark(events, 'chat-first-frame'),
  };
}

async function main(): Promise<void> {
  const cloud = await startCloud({
    webDir: process.env.MURRA_BENCH_WEB_DIR,
    args: ['--recent-messages-per-chat', String(Math.min(10000, SIZE + 10))],
  });
  const browser = await launchChromium();
  try {
    const me = await seed(cloud, SIZE);
    const { context, page } = await openBenchPage(browser, me, watchFirstFrame, {
      watchArg: `m${SIZE - 1}`,
    });
    for (let i = 0; i < WARM; i++)
      console.log(`warm run: ${(await appRender(page)).toFixed(1)} ms`);
    const cdp = await context.newCDPSession(page);
    const cpuRuns: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      const run = await tracedRun(page, cdp, false);
      cpuRuns.push(mainThread(run.events, run.from, run.to, run.pid, run.tid).busyCpu);
    }
    if (RUNS)
      console.log(
        `main thread CPU over ${RUNS} traced runs: median ${ms(median(cpuRuns))} [${cpuRuns.map(ms).join(', ')}]`,
      );
    const { figure, events, profile, from, to, pid, tid, arrive } = await tracedRun(
      page,
      cdp,
      SAMPLES,
    );
    if (process.env.MURRA_PROFILE_OUT)
      writeFileSync(process.env.MURRA_PROFILE_OUT, JSON.stringify(events));
    console.log(
      `\n${SIZE} messages: figure ${figure.toFixed(1)} ms; traced from the answer's end to the mark ${ms(to - from)}` +
        (arrive ? ` (answer's first byte to its end ${ms(from - arrive)})` : ''),
    );
    const { wall, cpu, busy, busyCpu } = mainThread(events, from, to, pid, tid);
    console.log(`main thread busy ${ms(busy)} (CPU ${ms(busyCpu)}), idle ${ms(to - from - busy)}`);
    table('main thread, self CPU time by event:', [...cpu.entries()], 16);
    table('main thread, self wall time by event:', [...wall.entries()], 16);
    const frames = events
      .filter((e) => e.pid === pid && e.ts >= from && e.ts <= to)
      .filter((e) =>
        [
          'FunctionCall',
          'FireAnimationFrame',
          'TimerFire',
          'Layout',
          'UpdateLayoutTree',
          'Paint',
          'EvaluateScript',
          'v8.compile',
          'MajorGC',
          'MinorGC',
          'V8.GC_SCAVENGER',
          'ParseHTML',
          'RunMicrotasks',
          'XHRLoad',
          'EventDispatch',
          'PrePaint',
          'Commit',
        ].includes(e.name),
      )
      .filter((e) => e.tid === tid && (e.dur ?? 0) > 1000);
    console.log('main thread slices over 1 ms, in order:');
    for (const e of frames)
      console.log(
        `  +${ms(e.ts - from).padStart(9)} ${ms(e.dur ?? 0).padStart(9)} (CPU ${ms(e.tdur ?? 0)})  ${e.name} ${JSON.stringify(e.args ?? {}).slice(0, 120)}`,
      );
    const elements = await page.evaluate(() => {
      const count = (selector: string) =>
        [...document.querySelectorAll(selector)].reduce(
          (sum, el) => sum + el.querySelectorAll('*').length + 1,
          0,
        );
      return {
        all: document.querySelectorAll('*').length,
        sidebar: count('nav, aside:not(.ch-details)'),
        list: count('.ch-list'),
        details: count('.ch-details'),
        rows: document.querySelectorAll('.ch-list [data-message-id]').length,
      };
    });
    console.log(`elements now (after the first frame): ${JSON.stringify(elements)}`);
    if (!profile) return;
    const script = scriptByFunction(profile, from, to);
    table('script, self time by function (sampled):', [...script.self.entries()], 30);
    table('script, total time by function (sampled):', [...script.total.entries()], 40);
  } finally {
    await browser.close();
    await cloud.dispose();
  }
}

await main();
