// Reading a Chromium performance trace and a V8 sampling profile of one page load: the
// renderer main thread's self time by event and the script's time by function. Shared by the
// hand-run profiles of the chat render and the workspace's first paint.
import type { CDPSession } from 'playwright-core';

export interface TraceEvent {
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

export interface Profile {
  nodes: ProfileNode[];
  startTime: number;
  samples: number[];
  timeDeltas: number[];
}

/** Starts a trace of the page's main thread, script and user timing, and with `samples` a
 * sampling profile of its script; `readTrace` and `Profiler.stop` end them. */
export async function startTrace(cdp: CDPSession, samples = true): Promise<void> {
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
}

export async function readTrace(cdp: CDPSession): Promise<TraceEvent[]> {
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

/** Where a traced load's span lies: from the bootstrap answer's end (`from`; `arrive` is its
 * first byte) to the last `mark`, on the renderer main thread that sent the request. */
export function answerToMark(events: readonly TraceEvent[], mark: string) {
  const request = events.find(
    (e) => e.name === 'ResourceSendRequest' && e.args?.data?.url?.endsWith('/api/bootstrap'),
  );
  const same = (e: TraceEvent) => e.args?.data?.requestId === request?.args?.data?.requestId;
  const finish = events.find((e) => e.name === 'ResourceFinish' && same(e));
  const arrive = events.find((e) => e.name === 'ResourceReceiveResponse' && same(e));
  const marks = events.filter((e) => e.name === mark);
  const last = marks[marks.length - 1];
  if (!request || !finish || !last) throw new Error(`the trace holds no answer or no "${mark}"`);
  return { from: finish.ts, to: last.ts, arrive: arrive?.ts, pid: request.pid, tid: request.tid };
}

export const ms = (us: number) => `${(us / 1000).toFixed(1)} ms`;

export function table(title: string, rows: [string, number][], limit: number): void {
  console.log(title);
  for (const [name, us] of rows.sort((a, b) => b[1] - a[1]).slice(0, limit))
    console.log(`  ${ms(us).padStart(10)}  ${name}`);
}

// Self time by event name on one thread between `from` and `to`, on the wall clock and in the
// thread's CPU time (which a loaded machine stretches less).
export function mainThread(
  events: TraceEvent[],
  from: number,
  to: number,
  pid: number,
  tid: number,
) {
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

export function scriptByFunction(profile: Profile, from: number, to: number) {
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
