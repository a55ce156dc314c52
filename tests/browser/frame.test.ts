// The application frame in real Chromium against the local cloud: the wide sidebar and the
// narrow tab bar, the palette on Ctrl+K, switching workspaces, and theme and language
// switches from the person menu taking effect everywhere at once.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seedWorkspace, type SeededWorkspace } from './frame-seed';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let seeded: SeededWorkspace;
let session: BrowserSession;

beforeAll(async () => {
  cloud = await startCloud();
  seeded = await seedWorkspace(cloud, 'frame');
});
afterAll(() => cloud?.dispose());
beforeEach(async () => {
  session = await openBrowser();
  await presetSession(session.context, seeded.ada.token);
  await session.context.addInitScript((workspaceId) => {
    if (!localStorage.getItem('murra.workspace'))
      localStorage.setItem('murra.workspace', workspaceId);
  }, seeded.ada.workspaceId);
});
afterEach(() => session?.close());

async function openHome(page: Page, width: number, height: number): Promise<void> {
  await page.setViewportSize({ width, height });
  await page.goto(`${CLOUD_URL}/`);
  await page.getByRole('heading', { name: 'Hallo Ada', level: 1 }).waitFor({ timeout: 30000 });
}

describe('the frame', () => {
  it('wide: the sidebar lists the workspace, pinned bots, navigation with badges, groups and direct chats', async () => {
    const { page } = session;
    await openHome(page, 1280, 860);
    const sidebar = page.getByRole('complementary', { name: 'Seitenleiste' });
    expect(await sidebar.boundingBox()).toMatchObject({ width: 288 });
    await expect
      .poll(() => sidebar.locator('.mf-ws__counts').textContent())
      .toBe('1 Mensch, 5 Bots');
    expect(await sidebar.locator('.mf-pin').count()).toBe(2);
    expect(await sidebar.locator('.mf-pin--live .mf-pin__name').textContent()).toBe('Mara');
    expect(
      await sidebar.getByRole('button', { name: 'Suchen oder Befehl' }).textContent(),
    ).toContain('Ctrl K');
    const nav = sidebar.getByRole('navigation', { name: 'Navigation' });
    expect(await nav.getByRole('link', { name: /Braucht dich/ }).textContent()).toBe(
      'Braucht dich1',
    );
    expect(await nav.getByRole('link', { name: /Braucht dich/ }).getAttribute('aria-current')).toBe(
      'page',
    );
    expect(await nav.getByRole('link', { name: /Anrufe/ }).textContent()).toBe('Anrufe1');
    expect(await sidebar.getByRole('link', { name: /Launch Frühjahr/ }).getAttribute('href')).toBe(
      '/chat/c_launch',
    );
    // Direct: two chats, then the three bots without one as buttons, then "Neuer Bot".
    const direct = sidebar.locator('.mf-group').nth(1);
    const rows = await direct.locator('.mf-row .mf-row__label').allTextContents();
    expect(rows).toEqual(['Max', 'Mara', 'Ida', 'Kai', 'Lu', 'Neuer Bot']);
    expect(await page.locator('.mf-tabbar').isVisible()).toBe(false);

    // A bot without a direct chat gets one on the first press and the frame goes there.
    await direct.getByRole('button', { name: /Ida/ }).click();
    await page.waitForURL(/\/chat\/.+/);
    const chatPath = new URL(page.url()).pathname;
    await expect
      .poll(() => direct.getByRole('link', { name: /Ida/ }).getAttribute('href'))
      .toBe(chatPath);
    expect(await direct.getByRole('button', { name: /Ida/ }).count()).toBe(0);
  });

  it('narrow: a tab bar with markers and a search button replace the sidebar', async () => {
    const { page } = session;
    await openHome(page, 600, 900);
    expect(await page.locator('.mf-sidebar').isVisible()).toBe(false);
    const tabs = page.getByRole('navigation', { name: 'Hauptbereiche' });
    expect(await tabs.isVisible()).toBe(true);
    expect(await tabs.getByRole('link').allTextContents()).toEqual([
      '1Start',
      'Chats',
      'Anrufe',
      'Murra',
      'Mehr',
    ]);
    expect(await tabs.locator('.mf-tab__live').count()).toBe(1);
    expect(await tabs.getByRole('link', { name: /Start/ }).getAttribute('aria-current')).toBe(
      'page',
    );
    const box = await tabs.boundingBox();
    expect(box && Math.round(box.y + box.height)).toBe(900);
    await page.getByRole('button', { name: 'Suchen oder Befehl' }).click();
    await page.getByRole('dialog', { name: 'Suchen oder Befehl' }).waitFor();
    await page.keyboard.press('Escape');
    await tabs.getByRole('link', { name: /Mehr/ }).click();
    await page.getByRole('heading', { name: 'Mehr', level: 1 }).waitFor();
    expect(await tabs.getByRole('link', { name: /Mehr/ }).getAttribute('aria-current')).toBe(
      'page',
    );
    // On a chat the search button gives the room to the chat's own header.
    await page.goto(`${CLOUD_URL}/chat/c_max`);
    await page.locator('.mf-tabbar').waitFor();
    expect(await page.locator('.mf-narrow-search').count()).toBe(0);
  });

  it('Ctrl+K opens the palette; typing and Enter run an entry', async () => {
    const { page } = session;
    await openHome(page, 1280, 860);
    await page.keyboard.press('Control+k');
    const dialog = page.getByRole('dialog', { name: 'Suchen oder Befehl' });
    await dialog.waitFor();
    const field = dialog.getByRole('combobox');
    expect(await field.getAttribute('placeholder')).toBe('Bot, Chat oder Aktion suchen');
    await field.fill('rou');
    expect(await dialog.locator('.mf-pal__heading').allTextContents()).toEqual([
      'Aktionen',
      'Gehe zu',
    ]);
    expect(await dialog.getByRole('option').allTextContents()).toEqual([
      'Routine anlegen',
      'Routinen',
    ]);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'Routinen', level: 1 }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/routines');
    expect(await dialog.count()).toBe(0);
    // A bot by name, with its role as hint, leads to its direct chat.
    await page.keyboard.press('Control+k');
    await field.fill('max');
    expect(await dialog.getByRole('option').first().textContent()).toBe('MaxRecherche');
    await page.keyboard.press('Enter');
    await page.waitForURL(`${CLOUD_URL}/chat/c_max`);
  });

  it('switches workspaces from the workspace menu and lands on home', async () => {
    const { page } = session;
    await openHome(page, 1280, 860);
    await page.locator('.mf-ws').click();
    const menu = page.getByRole('menu', { name: 'Workspaces' });
    const items = menu.getByRole('menuitemcheckbox');
    expect(await items.count()).toBe(2);
    const current = menu.getByRole('menuitemcheckbox', { checked: true });
    expect(await current.textContent()).toContain('Inhaber');
    const other = menu.getByRole('menuitemcheckbox', { checked: false });
    expect(await other.textContent()).toContain('Mitglied');
    const otherName = (await other.locator('.mf-menu-two > span').first().textContent()) ?? '';
    await page.keyboard.press('Escape');
    await page.getByRole('link', { name: 'Routinen' }).click();
    await page.getByRole('heading', { name: 'Routinen', level: 1 }).waitFor();
    await page.locator('.mf-ws').click();
    await menu.getByRole('menuitemcheckbox', { checked: false }).click();
    await expect
      .poll(() => page.locator('.mf-ws__name').textContent(), { timeout: 15000 })
      .toBe(otherName);
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('murra.workspace'))).toBe(
      seeded.other.workspaceId,
    );
    await expect
      .poll(() => page.locator('.mf-ws__counts').textContent())
      .toBe('2 Menschen, 0 Bots');
  });

  it('theme and language from the person menu take effect everywhere at once', async () => {
    const { page } = session;
    await openHome(page, 1280, 860);
    const me = page.locator('.mf-me');
    expect(await me.textContent()).toContain(`ada-frame@example.org`);
    await me.click();
    await page.getByRole('menuitemcheckbox', { name: 'Dunkel' }).click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark');
    expect(await page.evaluate(() => localStorage.getItem('murra.theme'))).toBe('dark');
    const background = await page.evaluate(
      () => getComputedStyle(document.querySelector('.mf-sidebar')!).backgroundColor,
    );
    expect(background).toBe('rgb(18, 17, 16)');
    await me.click();
    expect(
      await page.getByRole('menuitemcheckbox', { name: 'Dunkel' }).getAttribute('aria-checked'),
    ).toBe('true');
    await page.getByRole('menuitem', { name: 'English' }).click();
    await page.getByRole('heading', { name: 'Hello Ada', level: 1 }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');
    const nav = page.getByRole('navigation', { name: 'Navigation' });
    expect(await nav.getByRole('link').allTextContents()).toEqual([
      'Needs you1',
      'Calls1',
      'Murra',
      'Routines',
      'Computers',
      'Integrations',
      'Vault',
      'Team',
    ]);
    expect(await page.locator('.mf-ws__counts').textContent()).toBe('1 person, 5 bots');
    expect(await page.getByRole('heading', { name: 'Done today' }).count()).toBe(1);
    await me.click();
    await page.getByRole('menuitem', { name: 'Deutsch' }).click();
    await page.getByRole('heading', { name: 'Hallo Ada', level: 1 }).waitFor();
  });
});
