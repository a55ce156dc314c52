// Diagnostic, not part of `make bench`: where one warm load of the big workspace spends the time
// from the bootstrap answer's end to the first frame: the renderer's main thread by trace event
// and the script by function from a sampling profile of the same load. Run it on an unminified
// build (bench/frontend/profile.sh) so that functions keep their names.
import type { CDPSession, Page } from 'playwright-core';
import { CLOUD_URL } from '../../tests/support/cloud';
import { launchChromium } from '../../tests/browser/harness';
import { openBenchPage } from './bench-page';
import {
  FULL,
  paintAfterAnswer,
  seedBigWorkspace,
  startBigWorkspaceCloud,
  watchFrame,
} from './big-workspace';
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

const WARM = 3;
const RUNS = Number(process.env.MURRA_PROFILE_RUNS ?? 5);

async function tracedLoad(page: Page, cdp: CDPSession) {
  await startTrace(cdp);
  const figure = await paintAfterAnswer(page, `${CLOUD_URL}${process.env.MURRA_TRACE_PATH ?? '/'}`);
  const { profile } = (await cdp.send('Profiler.stop')) as unknown as { profile: Profile };
  const events = await readTrace(cdp);
  return {
    figure,
    events,
    profile,
    ...answerToMark(events, 'paint-at'),
  };
}

async function main(): Promise<void> {
  const cloud = await startBigWorkspaceCloud();
  const browser = await launchChromium();
  try {
    const me = await seedBigWorkspace(cloud, { factor: 1, ...FULL }, 'profile');
    const { context, page } = await openBenchPage(browser, me, watchFrame);
    for (let i = 0; i < WARM; i++)
      console.log(`warm load: ${(await paintAfterAnswer(page, `${CLOUD_URL}/`)).toFixed(1)} ms`);
    const cdp = await context.newCDPSession(page);
    // Per function over all traced loads, printed at the end as a mean per load: one load's
    // samples on a busy machine scatter too much to rank functions by.
    const selfSum = new Map<string, number>();
    const totalSum = new Map<string, number>();
    const add = (into: Map<string, number>, from: Map<string, number>) => {
      for (const [name, us] of from) into.set(name, (into.get(name) ?? 0) + us / RUNS);
    };
    for (let run = 0; run < RUNS; run++) {
      const { figure, events, profile, from, to, pid, tid } = await tracedLoad(page, cdp);
      const { cpu, busy, busyCpu } = mainThread(events, from, to, pid, tid);
      console.log(
        `\nload ${run + 1}: figure ${figure.toFixed(1)} ms; traced ${ms(to - from)}, main thread busy ${ms(busy)} (CPU ${ms(busyCpu)})`,
      );
      table('main thread, self CPU time by event:', [...cpu.entries()], 14);
      const script = scriptByFunction(profile, from, to);
      add(selfSum, script.self);
      add(totalSum, script.total);
    }
    console.log(`\nmean over ${RUNS} traced loads`);
    table('script, self time by function (sampled):', [...selfSum.entries()], 40);
    table('script, total time by function (sampled):', [...totalSum.entries()], 60);
  } finally {
    await browser.close().catch(() => {});
    await cloud.dispose();
  }
}

await main();
