// Times, in Chromium against the real local cloud: the bots screen with 100 bots (first
// render, and frames dropped while every ring animates), and a model list of 2,000 models on
// the new-bot screen (time to show it, and time per search keystroke). This cloud offers no
// hosted models and keeps at most 1,000 models per key, so the list is the hosted one, its
// record and models given to the page as fixtures.
import { CLOUD_URL, type TestCloud } from '../../tests/support/cloud';
import { openBrowser, presetSession, startCloud } from '../../tests/browser/harness';
import { testBot } from '../../web/core/testing/fixtures';
import { cpus, loadavg } from 'node:os';
import { median, report } from '../support/table';
import { profiled } from './profile';

const BOTS = 100;
const MODELS = 2000;
// More runs on a busy machine: MURRA_BENCH_RUNS.
const RUNS = Number(process.env.MURRA_BENCH_RUNS) || 9;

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

const ms = (value: number) => `${value.toFixed(1)} ms`;
const spread = (values: number[]) =>
  `[median of ${values.length}; min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))}]`;

/**
 * In the page: goes to `path` inside the app and times until the screen stands: `selector` is
 * in the document and the frame holding the last change to the document has been painted (a
 * list that mounts more rows once laid out changes it again); a frame without changes after
 * it says it was the last.
 */
const timeRoute = (path: string, selector: string) => `
  new Promise((done, fail) => {
    const start = performance.now();
    if (document.querySelector(${JSON.stringify(selector)})) throw new Error('already shown');
    let shown = false;
    let lastChange = start;
    const frames = [];
    const watch = new MutationObserver(() => {
      lastChange = performance.now();
      if (shown || !document.querySelector(${JSON.stringify(selector)})) return;
      shown = true;
      settle();
    });
    const settle = () => {
      const before = lastChange;
      requestAnimationFrame(() => {
        const drawn = performance.now();
        setTimeout(() => {
          frames.push({ drawn, painted: performance.now() });
          if (lastChange !== before && frames.length < 30) return settle();
          watch.disconnect();
          const last = frames.find((f) => f.drawn > lastChange);
          if (!last) fail(new Error('the screen never stood still'));
          else done(last.painted - start);
        }, 0);
      });
    };
    watch.observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
    history.pushState(null, '', ${JSON.stringify(path)});
    dispatchEvent(new Event('murra:navigate'));
  })`;

/** In the page: goes to `path` and waits until the new screen shows `selector`. */
const visit = ({ path, selector }: { path: string; selector: string }) =>
  new Promise<void>((done) => {
    if (location.pathname === path && document.querySelector(selector)) return done();
    const old = document.querySelector('#main .m-page, #main .home');
    history.pushState(null, '', path);
    dispatchEvent(new Event('murra:navigate'));
    const check = () => {
      const shown = document.querySelector(selector);
      if (shown && !old?.contains(shown)) done();
      else requestAnimationFrame(check);
    };
    check();
  });

/** In the page: the screen shown now, as markup. */
const screenMarkup = () => document.querySelector('#main .m-page')?.outerHTML ?? '';

const HOME = '#main .m-page, #main .home';

/**
 * The floor of a screen's first render: the same markup, with the same style sheets, put in
 * the page at once in place of the screen shown, until painted. It is what the screen draws
 * without any of the work of deciding what to draw.
 */
const timeStatic = (markup: string) =>
  new Promise<number>((done) => {
    const main = document.getElementById('main') as HTMLElement;
    const start = performance.now();
    for (const el of Array.from(main.children) as HTMLElement[]) el.classList.add('bench-away');
    const holder = document.createElement('div');
    holder.className = 'bench-static';
    holder.style.display = 'contents';
    holder.innerHTML = markup;
    main.append(holder);
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
  });

/** In the page: takes the floor's markup away again and shows the screen it stood in for. */
const clearStatic = () => {
  document.querySelector('#main > .bench-static')?.remove();
  for (const el of Array.from(document.querySelectorAll('#main > .bench-away')))
    el.classList.remove('bench-away');
};

const PROFILE = process.env.MURRA_BENCH_PROFILE === '1';

async function main(): Promise<void> {
  // Figures from a busy machine mean little: say how busy it was.
  console.log(
    `machine: load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores at the start`,
  );
  // Another build of the front end (MURRA_BENCH_WEB_DIR), so two builds can be timed in turn.
  const cloud = await startCloud({ webDir: process.env.MURRA_BENCH_WEB_DIR });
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
    await page
      .addStyleTag({ content: '.bench-away { display: none !important; }' })
      .catch(() => {});
    // The page's main thread's processor time, which a busy machine inflates far less than the
    // time on the clock: the browser counts it per thread.
    const perf = await page.context().newCDPSession(page);
    await perf.send('Performance.enable', { timeDomain: 'threadTicks' });
    const threadMs = async () => {
      const { metrics } = await perf.send('Performance.getMetrics');
      return (metrics.find((m) => m.name === 'ThreadTime')?.value ?? NaN) * 1000;
    };
    const withThread = async (step: () => Promise<number>) => {
      const before = await threadMs();
      const wall = await step();
      return { wall, cpu: (await threadMs()) - before };
    };
    await page.goto(`${CLOUD_URL}/`);
    await page.locator('.mf').first().waitFor({ timeout: 30000 });

    // The bots screen: first render, each run beside its floor (the first visit loads its
    // code and is left out; the order of the two alternates so neither always goes first).
    const firstRender = async (path: string, from: string, selector: string) => {
      const back = () =>
        page.evaluate(visit, { path: from, selector: from === '/' ? HOME : '#main .m-page' });
      const figures: number[] = [];
      const floors: number[] = [];
      const figureCpu: number[] = [];
      const floorCpu: number[] = [];
      for (let run = 0; run < RUNS + 1; run++) {
        await back();
        const figureFirst = run % 2 === 0;
        let markup = '';
        const figure = async () => {
          const { wall, cpu } = await withThread(() =>
            page.evaluate<number>(timeRoute(path, selector)),
          );
          markup = await page.evaluate(screenMarkup);
          await back();
          if (run > 0) figures.push(wall);
          if (run > 0) figureCpu.push(cpu);
        };
        if (figureFirst) await figure();
        if (!markup) {
          await page.evaluate(timeRoute(path, selector));
          markup = await page.evaluate(screenMarkup);
          await back();
        }
        const floor = await withThread(() => page.evaluate(timeStatic, markup));
        await page.evaluate(clearStatic);
        if (run > 0) floors.push(floor.wall);
        if (run > 0) floorCpu.push(floor.cpu);
        if (!figureFirst) await figure();
      }
      if (PROFILE) {
        await profiled(page, `${path} first render`, () =>
          page.evaluate<number>(timeRoute(path, selector)),
        );
        await back();
      }
      return { figures, floors, figureCpu, floorCpu };
    };
    // Reached from the computers screen, which this workspace leaves empty: leaving the home
    // screen would add taking down its tile of every bot, which is not the bots screen's cost.
    const bots = await firstRender('/bots', '/computers', '.bots-table tbody tr');
    await page.evaluate(visit, { path: '/bots', selector: '.bots-table tbody tr' });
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
    report({
      name: `bots screen with ${BOTS} bots (${cards} cards mounted): first render`,
      figure: ms(median(bots.figures)),
      goal: '< 150 ms',
      floor: ms(median(bots.floors)),
      note: `${spread(bots.figures)} [until the frame with its last change is painted; floor: the same markup put in the page at once]`,
    });
    report({
      name: `bots screen with ${BOTS} bots: first render, main thread busy`,
      figure: ms(median(bots.figureCpu)),
      floor: ms(median(bots.floorCpu)),
      note: `${spread(bots.figureCpu)} [processor time of the page's main thread]`,
    });
    report({
      name: 'bots screen, all rings animating for 3 s: frames dropped',
      figure: `${frames.dropped} of ${frames.frames}`,
      goal: 'none dropped',
      note: `[longest gap ${ms(frames.longest)}]`,
    });

    // The model list of the own server's 2,000 models on the new-bot screen.
    const models = await firstRender(
      '/bots/new',
      '/bots',
      'input[type="radio"][value="orvex/bench/model-1999"]',
    );
    await page.evaluate(visit, {
      path: '/bots/new',
      selector: 'input[type="radio"][value="orvex/bench/model-1999"]',
    });
    const search = page.getByLabel('Modell suchen');
    await search.waitFor();
    // Each keystroke is timed until the next painted frame, beside the floor of that wait: the
    // same event on a plain field in the same page that nothing listens to, until painted.
    const plainField = await page.evaluateHandle(() => {
      const field = document.createElement('input');
      field.style.cssText = 'position:fixed;left:8px;bottom:8px;width:12rem';
      document.body.append(field);
      return field;
    });
    const typeAll = async (input: HTMLInputElement, floorField: HTMLInputElement | null) => {
      const times: number[] = [];
      const floors: number[] = [];
      const painted = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const type = async (field: HTMLInputElement, text: string) => {
        const start = performance.now();
        field.value = text;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        await painted();
        return performance.now() - start;
      };
      const word = 'model 19';
      const steps = [
        ...Array.from(word, (_, i) => word.slice(0, i + 1)),
        ...Array.from(word, (_, i) => word.slice(0, word.length - 1 - i)),
      ];
      for (const text of steps) {
        times.push(await type(input, text));
        // What the list leaves to the frames after (rows scrolled out of view, measuring) is
        // done before the floor is timed, so the floor holds none of it.
        await painted();
        await painted();
        if (floorField) floors.push(await type(floorField, text));
      }
      return { times, floors };
    };
    const keystrokes = await search.evaluate(typeAll, plainField);
    // The main thread's processor time for the same keystrokes, and the list's later work,
    // beside that of the same keystrokes on the plain field: a busy machine stretches the clock
    // far more than this.
    const keystrokeCpu: number[] = [];
    const keystrokeFloorCpu: number[] = [];
    for (let run = 0; run < 3; run++) {
      keystrokeCpu.push((await withThread(() => search.evaluate(typeAll, null).then(() => 0))).cpu);
      keystrokeFloorCpu.push(
        (await withThread(() => plainField.evaluate(typeAll, null).then(() => 0))).cpu,
      );
    }
    const perKey = (cpu: number[]) => median(cpu) / keystrokes.times.length;
    if (PROFILE)
      await profiled(page, 'model search keystrokes', () => search.evaluate(typeAll, null));
    await plainField.evaluate((field) => field.remove());
    report({
      name: `model list of ${MODELS} models on the new-bot screen: shown`,
      figure: ms(median(models.figures)),
      goal: '< 150 ms',
      floor: ms(median(models.floors)),
      note: `${spread(models.figures)} [until the frame with its last change is painted; floor: the same markup put in the page at once]`,
    });
    report({
      name: `model list of ${MODELS} models on the new-bot screen: shown, main thread busy`,
      figure: ms(median(models.figureCpu)),
      floor: ms(median(models.floorCpu)),
      note: `${spread(models.figureCpu)} [processor time of the page's main thread]`,
    });
    report({
      name: `model search, ${keystrokes.times.length} keystrokes: median until painted`,
      figure: ms(median(keystrokes.times)),
      goal: '< 16 ms',
      floor: ms(median(keystrokes.floors)),
      note:
        `[max ${ms(Math.max(...keystrokes.times))}] ` +
        '[floor: the same event on a plain field in the page that nothing listens to, until painted]',
    });
    report({
      name: `model search, ${keystrokes.times.length} keystrokes: main thread busy per keystroke`,
      figure: ms(perKey(keystrokeCpu)),
      floor: ms(perKey(keystrokeFloorCpu)),
      note: "[processor time of the page's main thread, median of 3 runs, the list's later frames included]",
    });
  } finally {
    await browser.close();
    await cloud.dispose();
  }
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
