// The long lists of a big workspace in real Chromium against the local cloud: each screen's list
// tells its whole length while it mounts only what is near the view, scrolling to the end shows
// the last rows, Tab walks on into rows that were not mounted, the palette finds a chat far
// below, and a row whose dialog is open stays under the person while the page scrolls away.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { testBot } from '../../web/core/testing/fixtures';
import { CLOUD_URL, type Account, type TestCloud } from '../support/cloud';
import { computerRecord } from '../support/records';
import { WINDOW_MARGIN } from '../../web/core/ui/windowed';
import { openSignedIn, startCloud, type BrowserSession } from './harness';

const BOTS = 90;
// Models of the workspace's own server, listed on the new-bot screen.
const MODELS = 300;
const CHATS = 400;
const ROUTINES = 150;
const COMPUTERS = 80;

let cloud: TestCloud;
let ada: Account;
const sessions: BrowserSession[] = [];

beforeAll(async () => {
  cloud = await startCloud();
  ada = await cloud.account('ada-lists@example.org', 'Ada Lovelace');
  const ws = ada.workspaceId;
  await cloud.records(
    ws,
    'bot',
    Array.from({ length: BOTS }, (_, i) =>
      testBot(`b${i}`, `Bot ${i}`, { createdBy: ada.personId }),
    ),
  );
  // Chat c{i} for i below the bot count holds bot b{i}.
  await cloud.records(
    ws,
    'chat',
    Array.from({ length: CHATS }, (_, i) => ({
      id: `c${i}`,
      kind: 'group',
      title: { de: `Gruppe ${i}`, en: `Group ${i}` },
      members: [ada.personId, `b${i % BOTS}`],
    })),
  );
  await cloud.records(
    ws,
    'routine',
    Array.from({ length: ROUTINES }, (_, i) => ({
      id: `r${i}`,
      botId: `b${i % BOTS}`,
      chatId: `c${i % BOTS}`,
      title: { de: `Routine ${i}`, en: `Routine ${i}` },
      prompt: 'Fass den Stand zusammen.',
      kind: 'daily',
      time: '08:00',
      day: 1,
      enabled: true,
      nextRunAt: '',
      lastRunAt: null,
      lastStatus: null,
    })),
  );
  await cloud.records(ws, 'key', [
    {
      id: 'custom',
      provider: 'custom',
      last4: '0000',
      baseUrl: 'http://127.0.0.1:9/v1',
      models: Array.from({ length: MODELS }, (_, i) => `model-${i}`),
    },
  ]);
  await cloud.records(
    ws,
    'computer',
    Array.from({ length: COMPUTERS }, (_, i) =>
      computerRecord(`pc${i}`, `Rechner ${i}`, ada.personId),
    ),
  );
});
afterAll(async () => {
  await cloud?.dispose();
});
afterEach(async () => {
  while (sessions.length) await sessions.pop()?.close();
});

async function open(path: string, heading: string): Promise<Page> {
  const page = await openSignedIn(sessions, ada, path, { viewport: { width: 1280, height: 800 } });
  await page.getByRole('heading', { name: heading, level: 1 }).waitFor({ timeout: 20000 });
  return page;
}

const scrollPage = (page: Page, to: 'top' | 'middle') =>
  page.locator('.m-page').evaluate((el, where) => {
    el.scrollTop = where === 'top' ? 0 : el.scrollHeight / 2;
  }, to);

// Scrolls the page so that the end of the list `name` meets the bottom of the view.
const scrollToEndOf = (page: Page, name: string) =>
  page.getByRole('list', { name }).evaluate((list) => {
    const area = list.closest('.m-page') as HTMLElement;
    const below = list.getBoundingClientRect().bottom - area.getBoundingClientRect().bottom;
    area.scrollTop += below;
  });

// `probe`: a row near the end, in view once the list's end is, and not mounted at first.
describe.each([
  { name: 'chats', path: '/chats', heading: 'Chats', list: 'Chats', count: CHATS, probe: 5 },
  { name: 'bots', path: '/bots', heading: 'Murra', list: 'Alle Bots', count: BOTS, probe: 10 },
  {
    name: 'routines',
    path: '/routines',
    heading: 'Routinen',
    list: 'Geplant',
    count: ROUTINES,
    probe: 4,
  },
  {
    name: 'computers',
    path: '/computers',
    heading: 'Rechner',
    list: 'Deine Rechner',
    count: COMPUTERS,
    probe: 4,
  },
])('the $name screen of a big workspace', ({ path, heading, list, count, probe }) => {
  it('tells the whole length, mounts a part, and shows the rows near its end once scrolled there', async () => {
    const page = await open(path, heading);
    const items = page.getByRole('list', { name: list }).getByRole('listitem');
    await items.first().waitFor();
    expect(await items.first().getAttribute('aria-setsize')).toBe(String(count));
    expect(await items.count()).toBeLessThan(count);
    const nearEnd = items.and(page.locator(`[aria-posinset="${count - probe}"]`));
    expect(await nearEnd.count()).toBe(0);
    await scrollToEndOf(page, list);
    await nearEnd.waitFor({ state: 'visible' });
    expect(await items.count()).toBeLessThan(count);
  });

  it('brings in the rows just below the view once it has measured itself, without a scroll', async () => {
    const page = await open(path, heading);
    const items = page.getByRole('list', { name: list }).getByRole('listitem');
    await items.first().waitFor();
    // The place of the last row that shows: the first frame mounts little more than these.
    const lastShown = await items.evaluateAll((rows) =>
      Math.max(
        ...rows
          .filter((row) => {
            const box = row.getBoundingClientRect();
            return box.height > 0 && box.top < window.innerHeight;
          })
          .map((row) => Number(row.getAttribute('aria-posinset'))),
      ),
    );
    const below = Math.min(count - 1, lastShown + WINDOW_MARGIN / 2);
    await items.and(page.locator(`[aria-posinset="${below}"]`)).waitFor({ state: 'attached' });
  });
});

describe('keyboard, palette and open dialogs in long lists', () => {
  it('Tab walks from the first chat into rows that were not mounted, each brought into view', async () => {
    const page = await open('/chats', 'Chats');
    const items = page.getByRole('list', { name: 'Chats' }).getByRole('listitem');
    const mounted = await items.count();
    await page.locator('.cl-row').first().focus();
    for (let i = 0; i < mounted; i++) await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const row = document.activeElement?.closest('[aria-posinset]');
      const box = document.activeElement?.getBoundingClientRect();
      return {
        place: Number(row?.getAttribute('aria-posinset')),
        text: document.activeElement?.textContent ?? '',
        inView: !!box && box.top >= 0 && box.bottom <= window.innerHeight,
      };
    });
    expect(focused.place).toBe(mounted + 1);
    expect(focused.text).toContain('Gruppe');
    expect(focused.inView).toBe(true);
  });

  it('Shift+Tab from below a long list lands on its last row and mounts only the rows there', async () => {
    const page = await open('/chats', 'Chats');
    const groups = page.getByRole('list', { name: 'Gruppen' });
    const direct = page.getByRole('list', { name: 'Direkt' });
    await groups.locator(`[aria-posinset="${CHATS}"]`).waitFor({ state: 'attached' });
    // Every commit to the list's rows is seen, so the frame of the jump counts too.
    const bound = await groups.evaluate((list, margin) => {
      const area = list.closest('[data-scroll-area]') as HTMLElement;
      const [first, second] = Array.from(list.children).slice(0, 2);
      const pitch = second.getBoundingClientRect().top - first.getBoundingClientRect().top;
      const watch = { most: 0 };
      Object.assign(window, { listWatch: watch });
      new MutationObserver(() => {
        watch.most = Math.max(watch.most, list.querySelectorAll('[role="listitem"]').length);
      }).observe(list, { childList: true });
      // The rows in view (the list may take a pitch up to half a pixel off the real one) with
      // the margins around them, and the first, last and focused row.
      return Math.ceil(area.clientHeight / (pitch - 1)) + 2 * margin + 3;
    }, WINDOW_MARGIN);
    // The focus sits on the row below the list while the view still shows the list's top.
    await direct
      .getByRole('listitem')
      .first()
      .locator('a, button')
      .first()
      .evaluate((el: HTMLElement) => el.focus({ preventScroll: true }));
    expect(await groups.locator(`[aria-posinset="${CHATS - 1}"]`).count()).toBe(0);
    await page.keyboard.press('Shift+Tab');
    const before = groups.locator(`[aria-posinset="${CHATS - 1}"]`);
    await before.waitFor({ state: 'visible' });
    const focused = await page.evaluate(() => {
      const row = document.activeElement?.closest('[aria-posinset]');
      const box = document.activeElement?.getBoundingClientRect();
      return {
        place: Number(row?.getAttribute('aria-posinset')),
        inView: !!box && box.top >= 0 && box.bottom <= window.innerHeight,
      };
    });
    expect(focused).toEqual({ place: CHATS, inView: true });
    const most = await page.evaluate(
      () => (window as unknown as { listWatch: { most: number } }).listWatch.most,
    );
    expect(most).toBeGreaterThan(0);
    expect(most).toBeLessThanOrEqual(bound);
    expect(await groups.getByRole('listitem').count()).toBeLessThanOrEqual(bound);
    expect(await groups.getByRole('listitem').first().getAttribute('aria-setsize')).toBe(
      String(CHATS),
    );
  });

  it('the palette finds a chat far below what is mounted and opens it', async () => {
    const page = await open('/chats', 'Chats');
    expect(await page.locator('.cl-row', { hasText: 'Gruppe 250' }).count()).toBe(0);
    await page.keyboard.press('Control+k');
    const dialog = page.getByRole('dialog', { name: 'Suchen oder Befehl' });
    await dialog.getByRole('combobox').fill('Gruppe 250');
    await dialog.getByRole('option', { name: /Gruppe 250/ }).waitFor();
    await page.keyboard.press('Enter');
    await page.waitForURL(`${CLOUD_URL}/chat/c250`);
  });

  it('a routine whose delete question is open stays mounted while the list scrolls away', async () => {
    const page = await open('/routines', 'Routinen');
    await scrollPage(page, 'middle');
    const row = page.locator(`[aria-posinset="${ROUTINES / 2}"] .rt-row`);
    await row.waitFor({ state: 'visible' });
    const title = (await row.locator('.rt-row__title').textContent()) ?? '';
    const id = `r${title.replace('Routine ', '')}`;
    await row.getByRole('button', { name: 'Mehr' }).click();
    await page.getByRole('menuitem', { name: 'Löschen' }).click();
    const confirm = page.getByRole('button', { name: 'Routine löschen' });
    await confirm.waitFor();
    await scrollPage(page, 'top');
    // The first rows are in view again, so the list has moved its window.
    await page.locator('[aria-posinset="2"] .rt-row').waitFor({ state: 'visible' });
    expect(await page.locator('.rt-row__title').getByText(title, { exact: true }).count()).toBe(1);
    await confirm.click();
    const items = page.getByRole('list', { name: 'Geplant' }).getByRole('listitem');
    await expect.poll(() => items.first().getAttribute('aria-setsize')).toBe(String(ROUTINES - 1));
    const left = await cloud.call<{ routines: { id: string }[] }>(
      { token: ada.token, workspaceId: ada.workspaceId },
      'GET',
      '/api/bootstrap',
    );
    expect(left.body.routines.map((r) => r.id)).not.toContain(id);
    expect(left.body.routines).toHaveLength(ROUTINES - 1);
  });
});

describe('the model list of a long search', () => {
  // In the page: types `query` into the search field and answers, in the frame that shows the
  // result, the points of the list's view that show no row (every 8 pixels from top to bottom).
  const blanksAfterTyping = (page: Page, query: string) =>
    page.getByRole('searchbox', { name: 'Modell suchen' }).evaluate(
      (field: HTMLInputElement, text) =>
        new Promise<number[]>((done) => {
          field.value = text;
          field.dispatchEvent(new Event('input', { bubbles: true }));
          requestAnimationFrame(() => {
            const box = document.querySelector('.mp-list__box') as HTMLElement;
            const head = box.querySelector('.mp-list__head')?.getBoundingClientRect().bottom;
            const area = box.getBoundingClientRect();
            const x = area.left + area.width / 2;
            const blanks: number[] = [];
            for (let y = (head ?? area.top) + 2; y < area.bottom - 2; y += 8)
              if (!document.elementFromPoint(x, y)?.closest('.mp-row')) blanks.push(y);
            done(blanks);
          });
        }),
      query,
    );

  it('the frame that answers a keystroke shows rows wherever the list was scrolled to', async () => {
    const page = await open('/bots/new', 'Neuer Bot');
    const box = page
      .getByRole('radiogroup', { name: /./ })
      .filter({ has: page.locator('.mp-row') });
    await box.locator('.mp-row').first().waitFor();
    // Scrolled far down, then a search keeps fewer rows than were above the view.
    await box.evaluate((el) => {
      el.scrollIntoView({ block: 'center' });
      el.scrollTop = el.scrollHeight - el.clientHeight;
    });
    await page.locator(`[aria-posinset="${MODELS}"]`).waitFor({ state: 'visible' });
    for (const query of ['model-1', 'model-12', 'model-1', '', 'model-2', '']) {
      expect({ query, blanks: await blanksAfterTyping(page, query) }).toEqual({
        query,
        blanks: [],
      });
      // Once settled, each row says its place in what the search kept.
      const kept = Array.from({ length: MODELS }, (_, i) => `model-${i}`).filter((m) =>
        m.includes(query),
      ).length;
      await expect
        .poll(() => box.locator('input[type="radio"]').first().getAttribute('aria-setsize'))
        .toBe(String(kept));
    }
  });
});
