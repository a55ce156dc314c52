// The chat benchmark's setup, shared by the benchmark and its profile: a workspace with one
// chat of a given size, the floor page, and the time from the bootstrap answer to the first
// frame that shows the chat's end (or the floor's static list).
import type { Page } from 'playwright-core';
import { CLOUD_URL, type TestCloud } from '../../tests/support/cloud';
import { testBot } from '../../web/core/testing/fixtures';

// What a page says on the console once its measured frame is out.
const PAINTED = 'murra-first-frame';
/** The user-timing mark each page sets at the same point. */
export const FIRST_FRAME_MARK = 'chat-first-frame';

export async function seed(cloud: TestCloud, count: number) {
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

export const FLOOR_PAGE = `<!doctype html><meta charset="utf-8"><body><script>
(async () => {
  const headers = { authorization: 'Bearer ' + localStorage.getItem('murra.session'),
    'x-murra-workspace': localStorage.getItem('murra.workspace') };
  const answer = await (await fetch('/api/bootstrap', { headers })).json();
  const clock = new Intl.DateTimeFormat('de-DE', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
  const times = answer.messages.map((m) => clock.format(new Date(m.at)));
  // The rows the app's first frame holds: from the end, those that fill the window at each
  // row's least height (46 px with its author shown, 20 px below the same author's), and three more.
  let from = answer.messages.length;
  for (let height = 0; from > 0 && height < innerHeight; from--)
    height += from > 1 && answer.messages[from - 2].author === answer.messages[from - 1].author ? 20 : 46;
  from = Math.max(0, from - 3);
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
  requestAnimationFrame(() => setTimeout(() => {
    window.__paintAt = performance.now();
    performance.mark('${FIRST_FRAME_MARK}');
    console.debug('${PAINTED}');
  }, 0));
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
export function watchFirstFrame(lastId: string): void {
  if (!location.pathname.startsWith('/chat/')) return;
  const look = () => {
    if (document.querySelector(`[data-message-id="${lastId}"]`))
      setTimeout(() => {
        (window as { __paintAt?: number }).__paintAt = performance.now();
        // FIRST_FRAME_MARK and PAINTED, written out: this function runs in the page, on its own.
        performance.mark('chat-first-frame');
        console.debug('murra-first-frame');
      }, 0);
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// Loads `url` and waits for its page to say, on the console, that the measured frame is out:
// nothing of the harness runs in the page until then (a polling wait would evaluate its own
// script and look every frame inside the measured time).
async function untilPainted(page: Page, url: string): Promise<number> {
  const painted = page.waitForEvent('console', {
    predicate: (m) => m.text() === PAINTED,
    timeout: 60000,
  });
  await page.goto(url, { waitUntil: 'commit' });
  await painted;
  return sinceAnswer(page);
}

// From the bootstrap answer's arrival to the first frame showing the chat's end.
export function appRender(page: Page): Promise<number> {
  return untilPainted(page, `${CLOUD_URL}/chat/c_big`);
}

export function floorRender(page: Page): Promise<number> {
  return untilPainted(page, `${CLOUD_URL}/__floor`);
}
