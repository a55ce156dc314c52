// Where the time of one timed step in the page goes, for finding what to make faster: the
// browser's own work by kind (script, style, layout, paint, garbage collection) from a
// timeline trace, and the script functions with the most time of their own from a sampling
// profile taken at the same time. Printed when the bench runs with MURRA_BENCH_PROFILE=1; the
// profile and the timeline are also saved for DevTools when MURRA_BENCH_PROFILE_DIR names a
// folder.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { CDPSession, Page } from 'playwright-core';

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
  tid: number;
  ts: number;
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
}

interface CpuProfile {
  nodes: ProfileNode[];
  samples: number[];
  timeDeltas: number[];
}

// Timeline events that name a kind of work; nested ones are counted in their parents too.
const KINDS = [
  'FunctionCall',
  'EvaluateScript',
  'TimerFire',
  'FireAnimationFrame',
  'EventDispatch',
  'RunMicrotasks',
  'ParseHTML',
  'UpdateLayoutTree',
  'Layout',
  'PrePaint',
  'Paint',
  'Layerize',
  'MinorGC',
  'MajorGC',
  'V8.GC_SCAVENGER',
  'V8.GC_MARK_COMPACTOR',
];

async function collectTrace(session: CDPSession): Promise<TraceEvent[]> {
  const events: TraceEvent[] = [];
  session.on('Tracing.dataCollected', (data) => {
    events.push(...(data.value as unknown as TraceEvent[]));
  });
  const done = new Promise<void>((resolve) =>
    session.once('Tracing.tracingComplete', () => resolve()),
  );
  await session.send('Tracing.end');
  await done;
  return events;
}

function timelineSummary(events: TraceEvent[]): string {
  const totals = new Map<string, number>();
  for (const e of events) {
    if (e.ph !== 'X' || e.dur === undefined || !KINDS.includes(e.name)) continue;
    totals.set(e.name, (totals.get(e.name) ?? 0) + e.dur / 1000);
  }
  return [...totals]
    .sort((a, b) => b[1] - a[1])
    .map(([name, ms]) => `${name} ${ms.toFixed(1)} ms`)
    .join(', ');
}

function functionSummary(profile: CpuProfile, top: number): string[] {
  const self = new Map<number, number>();
  profile.samples.forEach((id, i) =>
    self.set(id, (self.get(id) ?? 0) + (profile.timeDeltas[i] ?? 0)),
  );
  const byName = new Map<string, number>();
  for (const node of profile.nodes) {
    const { functionName, url, lineNumber } = node.callFrame;
    if (functionName === '(idle)' || functionName === '(program)') continue;
    const file = url.split('/').pop() ?? '';
    const key = `${functionName || '(anonymous)'} ${file}:${lineNumber + 1}`;
    byName.set(key, (byName.get(key) ?? 0) + (self.get(node.id) ?? 0) / 1000);
  }
  return [...byName]
    .sort((a, b) => b[1] - a[1])
    .slice(0, top)
    .filter(([, ms]) => ms > 0)
    .map(([key, ms]) => `  ${ms.toFixed(1).padStart(7)} ms  ${key}`);
}

/** Runs `step` once under a timeline trace and a sampling profile and prints where its time went. */
export async function profiled<T>(page: Page, label: string, step: () => Promise<T>): Promise<T> {
  const session = await page.context().newCDPSession(page);
  try {
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    await session.send('Tracing.start', {
      categories: 'devtools.timeline,v8.execute,v8',
      transferMode: 'ReportEvents',
    });
    await session.send('Profiler.start');
    const result = await step();
    const { profile } = await session.send('Profiler.stop');
    const events = await collectTrace(session);
    console.log(`profile of ${label}: ${timelineSummary(events)}`);
    console.log(functionSummary(profile as CpuProfile, 15).join('\n'));
    // The whole profile, for DevTools, when MURRA_BENCH_PROFILE_DIR names a folder.
    const dir = process.env.MURRA_BENCH_PROFILE_DIR;
    if (dir) {
      const file = join(dir, `${label.replace(/[^a-z0-9]+/gi, '-')}.cpuprofile`);
      writeFileSync(file, JSON.stringify(profile));
      // The timeline too, which DevTools' performance panel opens.
      writeFileSync(file.replace(/\.cpuprofile$/, '.trace.json'), JSON.stringify(events));
    }
    return result;
  } finally {
    await session.detach();
  }
}
