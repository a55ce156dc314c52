// Diagnostic, not part of `make bench`: the big workspace loaded warm in Chromium, then
// MURRA_TRACE_RUNS (3) more loads each with a performance trace (timeline, V8 samples, user
// timing) written to MURRA_TRACE_OUT-N.json, for finding where the time from the bootstrap
// answer to the first frame goes. The path loaded is MURRA_TRACE_PATH ("/"). Each load prints
// its time and what its first frame held. Run it as bench/workspace-paint.sh runs its bundle
// (run_bundle in bench/support).
import { writeFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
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

const TRACE_CATEGORIES = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'v8.execute',
  'v8',
  'blink.user_timing',
  'loading',
  'toplevel',
  'disabled-by-default-v8.cpu_profiler',
].join(',');

async function load(page: Page, label: string): Promise<void> {
  const ms = await paintAfterAnswer(page, `${CLOUD_URL}${process.env.MURRA_TRACE_PATH ?? '/'}`);
  const frame = await page.evaluate(() => {
    const w = window as unknown as { __elements?: number; __svgs?: number; __frameParts?: string };
    return `${w.__elements ?? 0} elements, ${w.__svgs ?? 0} svg, ${w.__frameParts ?? ''}`;
  });
  console.log(`${label} ${ms.toFixed(1)} ms (${frame})`);
}

async function main(): Promise<void> {
  const cloud = await startBigWorkspaceCloud();
  const browser = await launchChromium();
  try {
    const me = await seedBigWorkspace(cloud, { factor: 1, ...FULL }, 'trace');
    const { context, page } = await openBenchPage(browser, me, watchFrame);
    for (let i = 0; i < 3; i++) await load(page, 'warm');
    const cdp = await context.newCDPSession(page);
    const traces = Number(process.env.MURRA_TRACE_RUNS ?? 3);
    for (let run = 0; run < traces; run++) {
      const chunks: unknown[] = [];
      const collect = (e: { value: unknown[] }) => chunks.push(...e.value);
      cdp.on('Tracing.dataCollected', collect);
      const done = new Promise<void>((r) => cdp.once('Tracing.tracingComplete', () => r()));
      await cdp.send('Tracing.start', {
        categories: TRACE_CATEGORIES,
        transferMode: 'ReportEvents',
      });
      await load(page, 'traced');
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
