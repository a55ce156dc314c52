// Times, in Chromium against the real local cloud: the bots screen with 100 bots (first
// render, and frames dropped while every ring animates), and a model list of 2,000 models on
// the new-bot screen (time to show it, and time per search keystroke). This cloud offers no
// hosted models and keeps at most 1,000 models per key, so the list is the hosted one, its
// record and models given to the page as fixtures.
import { CLOUD_URL, type TestCloud } from '../../tests/support/cloud';
import { openBrowser, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';
import { cpus, loadavg } from 'node:os';

const BOTS = 100;
const MODELS = 2000;
const RUNS = 5;

const shapes = ['square', 'blob', 'flower', 'star', 'drop', 'cloud'];
const colors = ['#6f95ff', '#3fcf8a', '#f2a13a', '#b394ff', '#ff8fb1', '#4fd1e8'];

async function seed(cloud: TestCloud, workspaceId: string, me: string): Promise<void> {
  const bots = Array.from({ length: BOTS }, (_, i) =>
    testBot(`b${i}`, `Bot${i}`, {
      role: { de: 'Recherche', en: 'Research' },
      shape: shapes[i % 6],
      color: colors[i % 6],
      // Every bot has rings: live, working or waiting.
      status: ['live', 'working', 'waiting'][i % 3],
      createdBy: me,
    }),
  );
  await cloud.records(workspaceId, 'bot', bots);
}

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms: number) => `${ms.toFixed(1)} ms`;

/** In the page: goes to `path` inside the app and times until `selector` shows, then paints. */
const timeRoute = (path: string, selector: string) => `
  new Promise((done) => {
    const start = performance.now();
    history.pushState(null, '', ${JSON.stringify(path)});
    dispatchEvent(new Event('murra:navigate'));
    const check = () => {
      if (document.querySelector(${JSON.stringify(selector)}))
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
      else requestAnimationFrame(check);
    };
    check();
  })`;

async function main(): Promise<void> {
  // Figures from a busy machine mean little: say how busy it was.
  console.log(
    `machine: load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores at the start`,
  );
  const cloud = await startCloud();
  const browser = await openBrowser();
  try {
    const account = await cloud.account('bots-bench@example.org', 'Bea Bench');
    await seed(cloud, account.workspaceId, account.personId);
    await presetSession(browser.context, account.token);
    const page = browser.page;
    await page.route('**/api/bootstrap', async (route) => {
      const answer = await route.fetch();
      const body = await answer.json();
      body.orvexAi = { available: true, claude: [], more: true };
      await route.fulfill({ response: answer, json: body });
    });
    const hosted = Array.from({ length: MODELS }, (_, i) => ({
      id: `orvex/bench/model-${String(i).padStart(4, '0')}`,
      name: `Model ${String(i).padStart(4, '0')}`,
      inEur: 0.5 + (i % 40) / 10,
      outEur: 2 + (i % 30) / 5,
    }));
    await page.route('**/api/orvex-ai/models', (route) =>
      route.fulfill({ json: { models: hosted } }),
    );
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(`${CLOUD_URL}/`);
    await page.locator('.mf').first().waitFor({ timeout: 30000 });

    // The bots screen: first render (the first visit loads its code and is left out).
    const renders: number[] = [];
    for (let run = 0; run < RUNS + 1; run++) {
      await page.evaluate(timeRoute('/', '.home, .m-page'));
      const ms = await page.evaluate<number>(timeRoute('/bots', '.bots-table tbody tr'));
      if (run > 0) renders.push(ms);
    }
    const cards = await page.locator('.bots-card').count();
    // Frames while all rings animate: gaps between animation frames over 3 s.
    const frames = await page.evaluate(
      () =>
        new Promise<{ frames: number; dropped: number; longest: number }>((done) => {
          const gaps: number[] = [];
          let last = performance.now();
          const end = last + 3000;
          const tick = (now: number) => {
            gaps.push(now - last);
            last = now;
            if (now < end) requestAnimationFrame(tick);
            else {
              const frame = 1000 / 60;
              const dropped = gaps.reduce((n, g) => n + Math.max(0, Math.round(g / frame) - 1), 0);
              done({ frames: gaps.length, dropped, longest: Math.max(...gaps) });
            }
          };
          requestAnimationFrame(tick);
        }),
    );
    console.log(
      `bots screen with ${cards} bots: first render ${fmt(median(renders))} ` +
        `(median of ${RUNS}; min ${fmt(Math.min(...renders))}, max ${fmt(Math.max(...renders))}) (goal < 150 ms)`,
    );
    console.log(
      `bots screen, all rings animating for 3 s: ${frames.dropped} frames dropped of ` +
        `${frames.frames}, longest gap ${fmt(frames.longest)} (goal: none dropped)`,
    );

    // The model list of the own server's 2,000 models on the new-bot screen.
    const shows: number[] = [];
    for (let run = 0; run < RUNS + 1; run++) {
      await page.evaluate(timeRoute('/bots', '.bots-table'));
      const ms = await page.evaluate<number>(
        timeRoute('/bots/new', 'input[type="radio"][value="orvex/bench/model-1999"]'),
      );
      if (run > 0) shows.push(ms);
    }
    const search = page.getByLabel('Modell suchen');
    await search.waitFor();
    const keystrokes = await search.evaluate(async (input: HTMLInputElement) => {
      const times: number[] = [];
      let typed = '';
      for (const ch of 'model 19') {
        typed += ch;
        const start = performance.now();
        input.value = typed;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        times.push(performance.now() - start);
      }
      for (let i = typed.length; i > 0; i--) {
        typed = typed.slice(0, -1);
        const start = performance.now();
        input.value = typed;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        times.push(performance.now() - start);
      }
      return times;
    });
    console.log(
      `model list of ${MODELS} models: shown in ${fmt(median(shows))} (median of ${RUNS}) (goal < 150 ms)`,
    );
    console.log(
      `model search, ${keystrokes.length} keystrokes: median ${fmt(median(keystrokes))}, ` +
        `max ${fmt(Math.max(...keystrokes))} until painted (goal < 16 ms)`,
    );
  } finally {
    await browser.close();
    await cloud.dispose();
  }
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
