// The page each size of a front-end benchmark is measured in: a browser context of its own,
// signed in to the size's workspace, with the app's frame watch and, when given, the floor page
// served at /__floor. One such page is open at a time: another size's app left open beside it keeps its
// animations and timers running and takes the processor from the one measured.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { CLOUD_URL } from '../../tests/support/cloud';
import { presetSession } from '../../tests/browser/harness';

export interface BenchPage {
  context: BrowserContext;
  page: Page;
}

export async function openBenchPage(
  browser: Browser,
  who: { token: string; workspaceId: string },
  watch: (arg: string) => void,
  options: { watchArg?: string; floorPage?: string } = {},
): Promise<BenchPage> {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 860 },
    locale: 'de-DE',
  });
  await presetSession(context, who.token);
  await context.addInitScript((id) => localStorage.setItem('murra.workspace', id), who.workspaceId);
  await context.addInitScript(watch, options.watchArg ?? '');
  const floorPage = options.floorPage;
  if (floorPage !== undefined)
    await context.route(`${CLOUD_URL}/__floor`, (route) =>
      route.fulfill({ contentType: 'text/html', body: floorPage }),
    );
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  return { context, page };
}

/** `runs` loads of the app and of the floor, alternating which goes first so neither always
 * meets the warmer machine. */
export async function interleaved(
  runs: number,
  app: () => Promise<number>,
  floor: () => Promise<number>,
): Promise<{ app: number[]; floor: number[] }> {
  const result = { app: [] as number[], floor: [] as number[] };
  for (let run = 0; run < runs; run++) {
    const appFirst = run % 2 === 0;
    if (appFirst) result.app.push(await app());
    result.floor.push(await floor());
    if (!appFirst) result.app.push(await app());
  }
  return result;
}
