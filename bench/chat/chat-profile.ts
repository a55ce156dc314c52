// Where the time of one warm chat render goes, from the bootstrap answer's arrival to the task
// after the first frame that shows the chat's end: the renderer's main thread by trace event
// (script, style, layout, paint, garbage collection) with the idle time between them, and the
// script by function from a sampling profile of the same run. Not part of `make bench`: run it
// by hand (bench/chat/profile.sh) when the chat's first render needs explaining.
import { writeFileSync } from 'node:fs';
import type { CDPSession, Page } from 'playwright-core';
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

interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  ts: number;
  dur?: number;
  tdur?: number;
  pid: number;
  tid: number;
  args?: { name?: string; data?: { requestId?: string; url?: string } } & Record<string, unknown>;
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
  children?: number[];
}

interface Profile {
  nodes: ProfileNode[];
  startTime: number;
  samples: number[];
  timeDeltas: number[];
}

async function readTrace(cdp: CDPSession): Promise<TraceEvent[]> {
  const done = new Promise<string>((resolve) =>
    cdp.once('Tracing.tracingComplete', (e: { stream?: string }) => resolve(e.stream ?? '')),
  );
  await cdp.send('Tracing.end');
  const stream = await done;
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle: stream });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString() : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  const parsed = JSON.parse(text) as TraceEvent[] | { traceEvents: TraceEvent[] };
  return Array.isArray(parsed) ? parsed : parsed.traceEvents;
}

const ms = (us: number) => `${(us / 1000).toFixed(1)} ms`;

function table(title: string, rows: [string, number][], limit: number): void {
  console.log(title);
  for (const [name, us] of rows.sort((a, b) => b[1] - a[1]).slice(0, limit))
    console.log(`  ${ms(us).padStart(10)}  ${name}`);
}

// Self time by event name on one thread between `from` and `to`, on the wall clock and in the
// thread's CPU time (which a loaded machine stretches less).
function mainThread(events: TraceEvent[], from: number, to: number, pid: number, tid: number) {
  const slices = events
    .filter((e) => e.ph === 'X' && e.pid === pid && e.tid === tid && e.dur !== undefined)
    .filter((e) => e.ts >= from && e.ts + (e.dur ?? 0) <= to)
    .sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
  const wall = new Map<string, number>();
  const cpu = new Map<string, number>();
  const add = (map: Map<string, number>, name: string, v: number) =>
    map.set(name, (map.get(name) ?? 0) + v);
  const stack: { end: number; name: string }[] = [];
  let busy = 0;
  let busyCpu = 0;
  for (const e of slices) {
    while (stack.length && stack[stack.length - 1].end <= e.ts) stack.pop();
    const parent = stack[stack.length - 1];
    const length = e.dur ?? 0;
    const thread = e.tdur ?? 0;
    if (parent) {
      add(wall, parent.name, -length);
      add(cpu, parent.name, -thread);
    } else {
      busy += length;
      busyCpu += thread;
    }
    add(wall, e.name, length);
    add(cpu, e.name, thread);
    stack.push({ end: e.ts + length, name: e.name });
  }
  return { wall, cpu, busy, busyCpu };
}

function scriptByFunction(profile: Profile, from: number, to: number) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map<number, number>();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const label = (n: ProfileNode) => {
    const file = n.callFrame.url.split('/').pop() ?? '';
    return `${n.callFrame.functionName || '(anonymous)'} ${file}:${n.callFrame.lineNumber + 1}`;
  };
  const self = new Map<string, number>();
  const total = new Map<string, number>();
  let t = profile.startTime;
  for (let i = 0; i < profile.samples.length; i++) {
    t += profile.timeDeltas[i];
    const step = profile.timeDeltas[i + 1] ?? 0;
    if (t < from || t > to) continue;
    const node = byId.get(profile.samples[i]);
    if (!node) continue;
    self.set(label(node), (self.get(label(node)) ?? 0) + step);
    const seen = new Set<string>();
    for (let id: number | undefined = node.id; id !== undefined; id = parent.get(id)) {
      const n = byId.get(id);
      if (!n) break;
      const name = label(n);
      if (seen.has(name)) continue;
      seen.add(name);
      total.set(name, (total.get(name) ?? 0) + step);
    }
  }
  return { self, total };
}

// One app render under a trace (and a sampling profile when `samples`), with the span from the
// bootstrap answer's end to the first frame's mark on the renderer's main thread.
async function tracedRun(page: Page, cdp: CDPSession, samples: boolean) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Tracing.start', {
    categories: [
      'devtools.timeline',
      'disabled-by-default-devtools.timeline',
      'v8.execute',
      'v8',
      'blink.user_timing',
      'loading',
    ].join(','),
    transferMode: 'ReturnAsStream',
  });
  if (samples) await cdp.send('Profiler.start');
  const figure = await appRender(page);
  const profile = samples
    ? ((await cdp.send('Profiler.stop')) as unknown as { profile: Profile }).profile
    : null;
  const events = await readTrace(cdp);
  const mark = events.find((e) => e.name === 'chat-first-frame');
  const request = events.find(
    (e) => e.name === 'ResourceSendRequest' && e.args?.data?.url?.includes('/api/bootstrap'),
  );
  const same = (e: TraceEvent) => e.args?.data?.requestId === request?.args?.data?.requestId;
  const finish = events.find((e) => e.name === 'ResourceFinish' && same(e));
  const arrive = events.find((e) => e.name === 'ResourceReceiveResponse' && same(e));
  if (!mark || !finish) throw new Error('the trace holds no answer or no first frame');
  const main = events.find(
    (e) =>
      e.ph === 'M' &&
      e.name === 'thread_name' &&
      e.pid === mark.pid &&
      e.args?.name === 'CrRendererMain',
  );
  return {
    figure,
    events,
    profile,
    from: finish.ts,
    to: mark.ts,
    pid: mark.pid,
    tid: main?.tid ?? mark.tid,
    arrive: arrive?.ts,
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
    const mark = { pid };
    console.log(
      `\n${SIZE} messages: figure ${figure.toFixed(1)} ms; traced from the answer's end to the mark ${ms(to - from)}` +
        (arrive ? ` (answer's first byte to its end ${ms(from - arrive)})` : ''),
    );
    const { wall, cpu, busy, busyCpu } = mainThread(events, from, to, mark.pid, tid);
    console.log(`main thread busy ${ms(busy)} (CPU ${ms(busyCpu)}), idle ${ms(to - from - busy)}`);
    table('main thread, self CPU time by event:', [...cpu.entries()], 16);
    table('main thread, self wall time by event:', [...wall.entries()], 16);
    const frames = events
      .filter((e) => e.pid === mark.pid && e.ts >= from && e.ts <= to)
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
