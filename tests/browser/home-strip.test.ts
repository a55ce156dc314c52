// The home strip of a big workspace in real Chromium against the local cloud: it mounts only
// the tiles near its visible part, yet tells its whole length, keeps its last tile (the new
// bot tile) mounted, and Tab walks on into tiles that were not mounted, each scrolled into view.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { testBot } from '../../web/core/testing/fixtures';
import { CLOUD_URL, type Account, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

const BOTS = 60;

let cloud: TestCloud;
let ada: Account;
let session: BrowserSession;

beforeAll(async () => {
  cloud = await startCloud();
  ada = await cloud.account('ada-strip@example.org', 'Ada Lovelace');
  await cloud.records(
    ada.workspaceId,
    'bot',
    Array.from({ length: BOTS }, (_, i) =>
      testBot(`b${i}`, `Bot ${i}`, {
        createdBy: ada.personId,
        status: ['idle', 'working', 'waiting', 'live'][i % 4],
      }),
    ),
  );
  // Every other bot has a direct chat with Ada: its tile is a link, the others are buttons.
  await cloud.records(
    ada.workspaceId,
    'chat',
    Array.from({ length: BOTS / 2 }, (_, i) => ({
      id: `c${2 * i}`,
      kind: 'bot',
      title: { de: `Bot ${2 * i}`, en: `Bot ${2 * i}` },
      members: [ada.personId, `b${2 * i}`],
    })),
  );
  session = await openBrowser();
  await presetSession(session.context, ada.token);
  await session.context.addInitScript(
    (id) => localStorage.setItem('murra.workspace', id),
    ada.workspaceId,
  );
});
afterAll(async () => {
  await session?.close();
  await cloud?.dispose();
});

describe('the home strip of a big workspace', () => {
  it('tells its whole length, mounts a part with the new bot tile, and Tab walks into the rest', async () => {
    const { page } = session;
    await page.goto(`${CLOUD_URL}/`);
    const strip = page.getByRole('region', { name: 'Die Murra gerade' }).getByRole('list');
    const tiles = strip.getByRole('listitem');
    await tiles.first().waitFor({ timeout: 30000 });
    expect(await tiles.first().getAttribute('aria-setsize')).toBe(String(BOTS + 1));
    const mounted = await tiles.count();
    expect(mounted).toBeLessThan(BOTS + 1);
    expect(await tiles.last().getAttribute('aria-posinset')).toBe(String(BOTS + 1));
    expect(await tiles.last().textContent()).toContain('Neuer Bot');

    await strip.locator('.home-tile').first().focus();
    for (let i = 0; i < mounted; i++) await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const tile = document.activeElement as HTMLElement | null;
      const item = tile?.closest('[aria-posinset]');
      const box = tile?.getBoundingClientRect();
      const row = tile?.closest('[role="list"]')?.getBoundingClientRect();
      return {
        place: Number(item?.getAttribute('aria-posinset')),
        name: tile?.querySelector('.home-tile__name')?.textContent ?? '',
        tag: tile?.tagName ?? '',
        inView: !!box && !!row && box.left >= row.left - 1 && box.right <= row.right + 1,
      };
    });
    expect(focused.place).toBe(mounted + 1);
    expect(focused.name).toBe(`Bot ${mounted}`);
    // Even bots have a direct chat (a link), odd ones get one on the first press (a button).
    expect(focused.tag).toBe(mounted % 2 === 0 ? 'A' : 'BUTTON');
    expect(focused.inView).toBe(true);
    // Further tiles came in as the strip scrolled, yet far fewer than all.
    expect(await tiles.count()).toBeLessThan(BOTS + 1);
  });
});
