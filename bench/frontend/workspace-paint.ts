// In Chromium against the real local cloud: the time from the bootstrap answer to the first
// frame of the loaded app for a big workspace (50 people, 100 bots, 1,000 chats, 20,000
// messages) and for a quarter, half and twice of it. Beside each app run, interleaved, the
// floor: a page that takes the same answer, parses it and paints a static list of the rows a
// sidebar shows. Warm runs only: unmeasured loads per size first. One size's page is open at a time. The same span is then
// measured as the page's main-thread processor time from performance traces, beside the floor's.
// Then, in the full workspace (with routines and computers too), the time to open each long
// screen from a light one and the elements it holds, beside the floor: a static list of the
// rows that screen shows in the window, drawn as plain markup.
import type { Page } from 'playwright-core';
import { tracedLoadCpu } from './trace-cpu';
import { CLOUD_URL } from '../../tests/support/cloud';
import { launchChromium } from '../../tests/browser/harness';
import { interleaved, openBenchPage } from './bench-page';
import { median, report, reportCount, reportGrowth } from './report';
import {
  FULL,
  paintAfterAnswer,
  seedBigWorkspace as seed,
  startBigWorkspaceCloud,
  watchFrame,
  type Size,
} from './big-workspace';

const FACTORS = (process.env.MURRA_BENCH_FACTORS ?? '0.25,0.5,1,2').split(',').map(Number);
const RUNS = Number(process.env.MURRA_BENCH_RUNS ?? 5);
const GOAL_MS = 300;
const CPU_RUNS = Number(process.env.MURRA_BENCH_CPU_RUNS ?? 3);

// What the first frame held: elements and inline SVG drawings, a figure load cannot blur.
const frameContents = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as { __elements?: number; __svgs?: number };
    return `${w.__elements ?? 0} elements, ${w.__svgs ?? 0} svg`;
  });

// The floor: the same answer fetched and parsed, and the rows a sidebar shows drawn as plain
// markup, then the same wait for a frame.
const FLOOR_PAGE = `<!doctype html><meta charset="utf-8"><body><script>
(async () => {
  const headers = { authorization: 'Bearer ' + localStorage.getItem('murra.session') };
  const answer = await (await fetch('/api/bootstrap', { headers })).json();
  const rows = answer.chats.slice(0, 30).map((c) =>
    '<a class="row" href="#"><span style="display:inline-block;width:22px;height:22px;border-radius:7px;background:#6f95ff"></span> ' +
    c.title.de.replace(/</g, '&lt;') + '</a>').join('');
  document.body.insertAdjacentHTML('beforeend', '<aside style="display:flex;flex-direction:column;width:260px">' + rows + '</aside>');
  requestAnimationFrame(() => setTimeout(() => {
    window.__paintAt = performance.now();
    performance.mark('paint-at');
  }, 0));
})();
</script>`;

// The long screens, each with what marks one of its rows.
const SCREENS = [
  { name: 'chats', path: '/chats', row: '.cl-row' },
  { name: 'bots', path: '/bots', row: '.bots-card' },
  { name: 'routines', path: '/routines', row: '.rt-row' },
  { name: 'computers', path: '/computers', row: '.pc-row-item' },
  { name: 'people', path: '/team', row: '.team-person' },
] as const;
// Opened between two measured screens: light, and not one of them.
const START_PATH = '/settings';

interface Opened {
  ms: number;
  /** Elements in the main area once the screen is painted. */
  elements: number;
  /** Rows of the screen within the window. */
  visible: number;
}

// Goes to `path` as a link in the app would and waits for a frame after its first row is in.
function openInApp(page: Page, path: string, row: string): Promise<Opened> {
  return page.evaluate(
    ({ path, row }) =>
      new Promise<Opened>((resolve) => {
        const start = performance.now();
        const painted = () =>
          requestAnimationFrame(() =>
            setTimeout(() => {
              const ms = performance.now() - start;
              const main = document.getElementById('main');
              const visible = Array.from(document.querySelectorAll(row)).filter((el) => {
                const box = el.getBoundingClientRect();
                return box.bottom > 0 && box.top < window.innerHeight && box.height > 0;
              }).length;
              resolve({ ms, elements: main?.getElementsByTagName('*').length ?? 0, visible });
            }, 0),
          );
        const watch = new MutationObserver(() => {
          if (!document.querySelector(row)) return;
          watch.disconnect();
          painted();
        });
        watch.observe(document, { childList: true, subtree: true });
        history.pushState(null, '', path);
        dispatchEvent(new PopStateEvent('popstate'));
      }),
    { path, row },
  );
}

async function goTo(page: Page, path: string): Promise<void> {
  await page.evaluate((to) => {
    history.pushState(null, '', to);
    dispatchEvent(new PopStateEvent('popstate'));
  }, path);
  await page.waitForFunction((to) => location.pathname === to, path);
  await page.waitForTimeout(0);
}

// The floor of a screen: `rows` rows of plain markup (a face and two lines each) put in over
// the page, then the same wait for a frame.
function staticRows(page: Page, rows: number): Promise<Opened> {
  return page.evaluate(
    (count) =>
      new Promise<Opened>((resolve) => {
        const start = performance.now();
        let html = '';
        for (let i = 0; i < count; i++)
          html +=
            '<div style="display:flex;gap:12px;padding:10px 14px;border-top:1px solid #ddd">' +
            '<span style="width:36px;height:36px;border-radius:10px;background:#6f95ff"></span>' +
            `<span style="display:flex;flex-direction:column"><span>Zeile ${i}</span>` +
            `<span style="font-size:13px;color:#777">Zweite Zeile ${i}</span></span></div>`;
        const layer = document.createElement('div');
        layer.style.cssText = 'position:fixed;inset:0;background:#fff;overflow:hidden';
        layer.innerHTML = html;
        document.body.append(layer);
        requestAnimationFrame(() =>
          setTimeout(() => {
            const ms = performance.now() - start;
            const elements = layer.getElementsByTagName('*').length;
            layer.remove();
            resolve({ ms, elements, visible: count });
          }, 0),
        );
      }),
    rows,
  );
}

async function measureScreens(page: Page): Promise<void> {
  // The runs before may have ended on the floor page: the screens are the app's.
  await paintAfterAnswer(page, `${CLOUD_URL}/`);
  for (const screen of SCREENS) {
    // Warm-up, not measured: the screen's code loaded and compiled.
    await goTo(page, START_PATH);
    const first = await openInApp(page, screen.path, screen.row);
    const visible = Math.max(1, first.visible);
    const app: Opened[] = [];
    const floor: Opened[] = [];
    for (let run = 0; run < RUNS; run++) {
      await goTo(page, START_PATH);
      if (run % 2 === 1) floor.push(await staticRows(page, visible));
      app.push(await openInApp(page, screen.path, screen.row));
      if (run % 2 === 0) floor.push(await staticRows(page, visible));
    }
    const elements = app[app.length - 1].elements;
    report(
      `open ${screen.name} screen (big workspace)`,
      median(app.map((o) => o.ms)),
      null,
      median(floor.map((o) => o.ms)),
      `[${visible} rows in view; app runs ${app.map((o) => o.ms.toFixed(0)).join(', ')}]`,
    );
    reportCount(
      `${screen.name} screen elements (big workspace)`,
      elements,
      'elements',
      floor[0].elements,
    );
  }
  await goTo(page, START_PATH);
}

async function main(): Promise<void> {
  const cloud = await startBigWorkspaceCloud();
  const browser = await launchChromium();
  try {
    const sizes: Size[] = FACTORS.map((factor) => ({
      factor,
      people: Math.round(FULL.people * factor),
      bots: Math.round(FULL.bots * factor),
      chats: Math.round(FULL.chats * factor),
      messages: Math.round(FULL.messages * factor),
      routines: Math.round(FULL.routines * factor),
      computers: Math.round(FULL.computers * factor),
    }));
    // The full workspace's screens are opened, or the largest measured when it is not among them.
    const screensAt = sizes.some((s) => s.factor === 1) ? 1 : Math.max(...FACTORS);
    const figures: number[] = [];
    const cpuLines: (() => void)[] = [];
    for (const size of sizes) {
      const me = await seed(cloud, size, `x${size.factor}`);
      const { context, page } = await openBenchPage(browser, me, watchFrame, {
        floorPage: FLOOR_PAGE,
      });
      try {
        const app = () => paintAfterAnswer(page, `${CLOUD_URL}/`);
        const floor = () => paintAfterAnswer(page, `${CLOUD_URL}/__floor`);
        // Warm-up, not measured: the second load runs the code the browser compiled and cached.
        await app();
        await app();
        await floor();
        await app();
        const contents = await frameContents(page);
        const runs = await interleaved(RUNS, app, floor);
        const figure = median(runs.app);
        report(
          `workspace first paint x${size.factor} (${size.chats} chats, ${size.messages} messages)`,
          figure,
          size.factor === 1 ? GOAL_MS : null,
          median(runs.floor),
          `[${contents}; app runs ${runs.app.map((v) => v.toFixed(0)).join(', ')}]`,
        );
        figures.push(figure);
        // The same span by the main thread's processor time, which other work on a busy machine
        // stretches far less than the clock, beside the floor's; printed after the growth.
        const cpu = await interleaved(
          CPU_RUNS,
          () => tracedLoadCpu(page, app),
          () => tracedLoadCpu(page, floor),
        );
        cpuLines.push(() =>
          report(
            `workspace first paint main-thread CPU x${size.factor}`,
            median(cpu.app),
            null,
            median(cpu.floor),
            `[from the answer to the frame; app runs ${cpu.app.map((v) => v.toFixed(0)).join(', ')}]`,
          ),
        );
        if (size.factor === screensAt) await measureScreens(page);
      } finally {
        // A failure closing must not hide the one that ended the run.
        await context.close().catch(() => {});
      }
    }
    reportGrowth(
      'workspace first paint',
      sizes.map((s) => s.factor),
      figures,
    );
    for (const line of cpuLines) line();
  } finally {
    await browser.close().catch(() => {});
    await cloud.dispose();
  }
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
