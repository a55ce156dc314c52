// In Chromium against the real local cloud: how long a chat takes to render from the bootstrap
// answer, at 1,250, 2,500, 5,000 and 10,000 messages, each beside its floor measured in the
// same run (the same answer parsed, every time formatted and the whole first window of the
// list added as static markup, then the task after the next frame); the app's figure ends
// at the same point after its first frame showing the chat's end, which holds only the rows
// that fill the window (the rest of its window follows a frame later). Then the frame rate
// while 500 "message.delta" events stream into the last message of the 5,000-message chat.
import type { BrowserContext, Page } from 'playwright-core';
import { CLOUD_URL, type TestCloud } from '../../tests/support/cloud';
import { launchChromium, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';
import { median, report, reportGrowth } from '../frontend/report';

const SIZES = [1250, 2500, 5000, 10000];
const STREAM_SIZE = 5000;
const DELTAS = 500;
const RUNS = Number(process.env.MURRA_BENCH_RUNS ?? 5);
const GOAL_MS = 100;
// The rows of the list's first window.
const FIRST_ROWS = 150;

async function seed(cloud: TestCloud, count: number) {
  const me = await cloud.account(`bench-chat-${count}@example.org`, 'Bea Bench');
  const ws = me.workspaceId;
  await cloud.record(
    ws,
    'bot',
    testBot('b_bench', 'Nova', {
      role: { de: 'Recherche', en: 'Research' },
      status: 'working',
      createdBy: me.personId,
    }),
  );
  await cloud.record(ws, 'chat', {
    id: 'c_big',
    kind: 'bot',
    title: { de: 'Nova', en: 'Nova' },
    members: ['b_bench', me.personId],
  });
  const start = Date.UTC(2026, 11, 1, 8, 0, 0);
  for (let from = 0; from <= count; from += 2500) {
    const batch = [];
    for (let i = from; i <= Math.min(count, from + 2499); i++) {
      const last = i === count;
      batch.push({
        id: last ? 'm_stream' : `m${i}`,
        chatId: 'c_big',
        author: last || i % 2 ? 'b_bench' : me.personId,
        kind: 'text',
        text: last
          ? { de: '', en: '' }
          : {
              de: `Nachricht ${i}: ein paar Sätze Text, damit die Zeile echt aussieht.`,
              en: `Message ${i}: a few sentences of text so the row looks real.`,
            },
        at: new Date(start + i * 1000).toISOString(),
      });
    }
    await cloud.records(ws, 'message', batch);
  }
  return me;
}

const FLOOR_PAGE = `<!doctype html><meta charset="utf-8"><body><script>
(async () => {
  const headers = { authorization: 'Bearer ' + localStorage.getItem('murra.session'),
    'x-murra-workspace': localStorage.getItem('murra.workspace') };
  const answer = await (await fetch('/api/bootstrap', { headers })).json();
  const clock = new Intl.DateTimeFormat('de-DE', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
  const times = answer.messages.map((m) => clock.format(new Date(m.at)));
  const from = Math.max(0, answer.messages.length - ${FIRST_ROWS});
  let html = '';
  for (let i = from; i < answer.messages.length; i++) {
    const m = answer.messages[i];
    html += '<article style="display:flex;gap:10px;padding:4px 0"><span style="width:32px;height:32px;border-radius:50%;background:#6f95ff;flex:none"></span><div><div><b>' +
      m.author + '</b> <span>' + times[i] + '</span></div><div>' + (m.text ? m.text.de.replace(/</g, '&lt;') : '') + '</div></div></article>';
  }
  const list = document.createElement('div');
  list.style.cssText = 'height:700px;overflow:auto';
  list.innerHTML = html;
  document.body.append(list);
  list.scrollTop = list.scrollHeight;
  requestAnimationFrame(() => setTimeout(() => (window.__paintAt = performance.now()), 0));
})();
</script>`;

const sinceAnswer = (page: Page) =>
  page.evaluate(() => {
    const boot = performance
      .getEntriesByType('resource')
      .find((e) => e.name.includes('/api/bootstrap')) as PerformanceResourceTiming | undefined;
    return ((window as { __paintAt?: number }).__paintAt ?? NaN) - (boot?.responseEnd ?? NaN);
  });

// Marks, in the page, the end of the first frame that shows the message `lastId`: each frame
// looks for it, and the task after the frame it first shows in takes the time (as the floor does).
function watchFirstFrame(lastId: string): void {
  if (!location.pathname.startsWith('/chat/')) return;
  const look = () => {
    if (document.querySelector(`[data-message-id="${lastId}"]`))
      setTimeout(() => ((window as { __paintAt?: number }).__paintAt = performance.now()), 0);
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// From the bootstrap answer's arrival to the first frame showing the chat's end.
async function appRender(page: Page): Promise<number> {
  await page.goto(`${CLOUD_URL}/chat/c_big`);
  await page.waitForFunction(() => (window as { __paintAt?: number }).__paintAt, undefined, {
    timeout: 60000,
  });
  return sinceAnswer(page);
}

async function floorRender(page: Page): Promise<number> {
  await page.goto(`${CLOUD_URL}/__floor`);
  await page.waitForFunction(() => (window as { __paintAt?: number }).__paintAt, undefined, {
    timeout: 60000,
  });
  return sinceAnswer(page);
}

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
  const contexts: BrowserContext[] = [];
  try {
    const pages: Page[] = [];
    const workspaces: string[] = [];
    for (const count of SIZES) {
      const me = await seed(cloud, count);
      workspaces.push(me.workspaceId);
      const context = await browser.newContext({
        viewport: { width: 1280, height: 860 },
        locale: 'de-DE',
      });
      contexts.push(context);
      await presetSession(context, me.token);
      await context.addInitScript(
        (id) => localStorage.setItem('murra.workspace', id),
        me.workspaceId,
      );
      await context.addInitScript(watchFirstFrame, `m${count - 1}`);
      await context.route(`${CLOUD_URL}/__floor`, (route) =>
        route.fulfill({ contentType: 'text/html', body: FLOOR_PAGE }),
      );
      const page = await context.newPage();
      page.on('pageerror', (e) => console.error('page error:', e.message));
      // Warm-up, not measured.
      await appRender(page);
      await floorRender(page);
      pages.push(page);
    }
    const app: number[][] = SIZES.map(() => []);
    const floor: number[][] = SIZES.map(() => []);
    for (let run = 0; run < RUNS; run++) {
      for (let s = 0; s < SIZES.length; s++) {
        // Alternate which goes first, so neither always meets the warmer machine.
        if (run % 2 === 0) app[s].push(await appRender(pages[s]));
        floor[s].push(await floorRender(pages[s]));
        if (run % 2 === 1) app[s].push(await appRender(pages[s]));
      }
    }
    const figures = SIZES.map((count, s) => {
      const figure = median(app[s]);
      report(
        `chat first render, ${count} messages`,
        figure,
        count === STREAM_SIZE ? GOAL_MS : null,
        median(floor[s]),
        `[app runs ${app[s].map((v) => v.toFixed(0)).join(', ')}]`,
      );
      return figure;
    });
    reportGrowth('chat first render', SIZES, figures);
    const s = SIZES.indexOf(STREAM_SIZE);
    await appRender(pages[s]);
    await stream(cloud, workspaces[s], pages[s]);
  } finally {
    for (const context of contexts) await context.close();
    await browser.close();
    await cloud.dispose();
  }
}

await main();
