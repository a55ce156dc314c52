// Remote browser: the time from a person's action (POST …/browser/act, a scroll) to the new
// picture's "browser.frame" event, through the real cloud, the real runner on Node 22 and
// Debian's Chromium. Floor: the same scroll and JPEG picture sent straight to a bare Chromium
// over its DevTools pipe. Run by bench/browser.sh; it reports figures and never fails on them.
import { spawn } from 'node:child_process';
import { appendFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { TestCloud } from '../tests/support/cloud';
import { startRunner } from '../tests/support/runner';
import { startTestPages } from '../tests/support/test-page';

const ROUNDS = 30;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// A bare Chromium with one page, as the runner starts it, and the time of scroll + picture.
async function floorMs(url: string): Promise<number> {
  const profile = mkdtempSync(path.join(tmpdir(), 'murra-bench-browser-'));
  const child = spawn(
    process.env.MURRA_BROWSER ?? 'chromium',
    [
      '--headless',
      '--remote-debugging-pipe',
      `--user-data-dir=${profile}`,
      '--window-size=1280,800',
      '--disable-gpu',
      '--no-first-run',
      '--hide-scrollbars',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      'about:blank',
    ],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'], detached: true },
  );
  const pipeIn = child.stdio[3] as NodeJS.WritableStream;
  const pipeOut = child.stdio[4] as NodeJS.ReadableStream;
  const pending = new Map<number, (result: Record<string, unknown>) => void>();
  const loads: Array<() => void> = [];
  let buffer = Buffer.alloc(0);
  pipeOut.on('data', (bytes: Buffer) => {
    buffer = Buffer.concat([buffer, bytes]);
    let end;
    while ((end = buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
      buffer = buffer.subarray(end + 1);
      if (message.id !== undefined) pending.get(message.id)?.(message.result ?? {});
      if (message.method === 'Page.loadEventFired') loads.splice(0).forEach((l) => l());
    }
  });
  let next = 1;
  let session = '';
  const call = (method: string, params: object = {}, onPage = true) =>
    new Promise<Record<string, unknown>>((resolve) => {
      const id = next++;
      pending.set(id, resolve);
      pipeIn.write(
        JSON.stringify({ id, method, params, ...(onPage ? { sessionId: session } : {}) }) + '\0',
      );
    });
  try {
    const { targetInfos } = (await call('Target.getTargets', {}, false)) as {
      targetInfos: Array<{ type: string; targetId: string }>;
    };
    const target = targetInfos.find((t) => t.type === 'page')!.targetId;
    session = (await call('Target.attachToTarget', { targetId: target, flatten: true }, false))
      .sessionId as string;
    await call('Page.enable');
    const loaded = new Promise<void>((resolve) => loads.push(resolve));
    await call('Page.navigate', { url });
    await loaded;
    const times: number[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      const started = performance.now();
      await call('Input.dispatchMouseEvent', {
        type: 'mouseWheel',
        x: 640,
        y: 400,
        deltaX: 0,
        deltaY: i % 2 ? -100 : 100,
      });
      await call('Page.captureScreenshot', { format: 'jpeg', quality: 70 });
      times.push(performance.now() - started);
    }
    return median(times);
  } finally {
    try {
      process.kill(-child.pid!, 'SIGKILL');
    } catch {
      // gone
    }
    rmSync(profile, { recursive: true, force: true });
  }
}

async function actToFrame(pagesUrl: string): Promise<number> {
  const cloud = await TestCloud.start();
  const ada = await cloud.account('ada@bench.test', 'Ada Bench');
  const made = await cloud.call<{ computer: { id: string }; token: string }>(
    ada,
    'POST',
    '/api/computers',
    { name: 'Bank' },
  );
  const id = made.body.computer.id;
  const events = await cloud.events(ada);
  const runner = startRunner({ url: cloud.url, key: made.body.token });
  try {
    await events.waitFor(
      (e) =>
        e.type === 'computer.updated' && (e.computer as { status?: string }).status === 'online',
      20000,
    );
    await cloud.call(ada, 'POST', `/api/computers/${id}/browser/control`, { take: true });
    const act = (body: object) =>
      cloud.call<{ frame: { at: number } }>(ada, 'POST', `/api/computers/${id}/browser/act`, body);
    await act({ action: 'open', url: `${pagesUrl}/` });
    const times: number[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      const seen = events.events.length;
      const started = performance.now();
      const answer = act({ action: 'scroll', dy: i % 2 ? -100 : 100 });
      await events.waitFor(
        (e) => events.events.indexOf(e) >= seen && e.type === 'browser.frame',
        20000,
      );
      times.push(performance.now() - started);
      await answer;
    }
    return median(times);
  } finally {
    events.close();
    runner.kill9();
    await runner.exited;
    await cloud.dispose();
  }
}

function report(name: string, ms: number, goal: string, floor: number) {
  const figure = `${ms.toFixed(0)} ms`;
  const floorText = `${floor.toFixed(0)} ms`;
  console.log(
    `${name}: ${figure} (goal ${goal}; floor ${floorText}, ratio ${(ms / floor).toFixed(1)})`,
  );
  const table = process.env.MURRA_BENCH_TABLE;
  if (table) appendFileSync(table, `${name}\t${figure}\t${goal}\t${floorText}\n`);
}

const pages = await startTestPages();
try {
  const floor = await floorMs(`${pages.url}/`);
  const measured = await actToFrame(pages.url);
  report('browser act to frame (median)', measured, '1 s', floor);
} finally {
  await pages.close();
}
