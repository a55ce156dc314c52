// The processor time a page's main thread spends between its workspace snapshot's arrival and
// the frame its watcher marks (a user-timing mark), read from a Chromium performance trace
// (categories devtools.timeline, disabled-by-default-devtools.timeline and blink.user_timing).
// Thread time, unlike the clock, is barely stretched by other work on a busy machine.
import type { Page } from 'playwright-core';

export interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  tdur?: number;
  args?: { data?: { url?: string; requestId?: string } };
}

/** Milliseconds of main-thread processor time from the answer to the mark; NaN when unknown. */
export function answerToPaintCpu(events: readonly TraceEvent[], mark = 'paint-at'): number {
  const sent = events.find(
    (e) => e.name === 'ResourceSendRequest' && e.args?.data?.url?.endsWith('/api/bootstrap'),
  );
  if (!sent) return NaN;
  const requestId = sent.args?.data?.requestId;
  const finished = events.find(
    (e) => e.name === 'ResourceFinish' && e.args?.data?.requestId === requestId,
  );
  const marks = events.filter((e) => e.name === mark && e.pid === sent.pid);
  if (!finished || marks.length === 0) return NaN;
  const from = finished.ts;
  const to = marks[marks.length - 1].ts;
  // Top-level tasks of the thread that sent the request, each counted once (not the tasks
  // nested in it).
  const tasks = events
    .filter(
      (e) =>
        e.name === 'RunTask' &&
        e.ph === 'X' &&
        e.pid === sent.pid &&
        e.tid === sent.tid &&
        e.ts >= from &&
        e.ts <= to,
    )
    .sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
  let cpu = 0;
  let end = -Infinity;
  for (const task of tasks) {
    if (task.ts < end) continue;
    end = task.ts + (task.dur ?? 0);
    cpu += task.tdur ?? 0;
  }
  return cpu / 1000;
}

/** The main thread's processor time from the answer to `mark` in one `load` of `page`, traced. */
export async function tracedLoadCpu(
  page: Page,
  load: () => Promise<unknown>,
  mark = 'paint-at',
): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...(e.value as unknown as TraceEvent[])));
  const done = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
  await cdp.send('Tracing.start', {
    categories: 'devtools.timeline,disabled-by-default-devtools.timeline,blink.user_timing',
    transferMode: 'ReportEvents',
  });
  await load();
  await cdp.send('Tracing.end');
  await done;
  await cdp.detach();
  return answerToPaintCpu(events, mark);
}
