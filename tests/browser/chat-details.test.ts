// The chat's details panel in real Chromium against the local cloud: a bot chat's three panes,
// a group's computer pane with a chip per bot that has a computer, and a call seeded while the
// group is open adding the Calls pane live. Screenshots of both themes land in
// build/screenshots/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { type Account, type TestCloud } from '../support/cloud';
import { botRecord, callRecord, chatRecord, computerRecord } from '../support/records';
import { openSignedIn, repoRoot, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let ada: Account;
const sessions: BrowserSession[] = [];
const shots = join(repoRoot, 'build', 'screenshots');
const ws = () => ada.workspaceId;

beforeAll(async () => {
  cloud = await startCloud();
  ada = await cloud.account('ada-details@example.org', 'Ada Lovelace');
  await cloud.record(
    ws(),
    'computer',
    computerRecord('pc_werkbank000000000001', 'Werkbank', ada.personId, { status: 'online' }),
  );
  await cloud.record(
    ws(),
    'computer',
    computerRecord('pc_laptop00000000000001', 'Laptop', ada.personId),
  );
  await cloud.record(
    ws(),
    'bot',
    botRecord('b_nova', 'Nova', {
      instructions: { de: 'Sei knapp.\nAntworte auf Deutsch.', en: 'Be brief.\nAnswer in German.' },
    }),
  );
  await cloud.record(
    ws(),
    'bot',
    botRecord('b_max', 'Max', { computerId: 'pc_werkbank000000000001', askCommands: true }),
  );
  await cloud.record(
    ws(),
    'bot',
    botRecord('b_mara', 'Mara', { computerId: 'pc_laptop00000000000001' }),
  );
  await cloud.record(ws(), 'chat', chatRecord('c_nova', 'bot', 'Nova', ['b_nova', ada.personId]));
  await cloud.record(
    ws(),
    'chat',
    chatRecord('c_team', 'group', 'Launch Team', ['b_max', 'b_mara', ada.personId]),
  );
});

afterAll(async () => {
  await cloud?.dispose();
});

afterEach(async () => {
  while (sessions.length) await sessions.pop()?.close();
});

const open = (path: string, theme: 'light' | 'dark'): Promise<Page> =>
  openSignedIn(sessions, { token: ada.token, workspaceId: ws() }, path, {
    theme,
    viewport: { width: 1400, height: 900 },
    ready: (page) => page.locator('.ch-details .dt-panel').waitFor({ timeout: 20000 }),
  });

// The panel's own pane switch, not a switch inside a pane (the live view has one).
const paneSwitch = '.ch-details .dt-panel > [role="radiogroup"] [role="radio"]';
const paneNames = (page: Page) => page.locator(paneSwitch).allInnerTexts();
const pane = (page: Page, name: string) => page.locator(paneSwitch, { hasText: name }).click();

function shoot(page: Page, name: string) {
  mkdirSync(shots, { recursive: true });
  return page.screenshot({ path: join(shots, name) });
}

describe('the details column', () => {
  it("shows a bot chat's three panes even without computer or calls", async () => {
    const page = await open('/chat/c_nova', 'light');
    expect(await paneNames(page)).toEqual(['Bot', 'Rechner', 'Anrufe']);
    const bot = page.locator('.ch-details .dt-bot');
    expect(await bot.locator('.dt-head__name').innerText()).toBe('Nova');
    expect(await bot.innerText()).toContain('Keine Nummer');
    expect(await bot.innerText()).toContain('Kein Rechner');
    expect(await page.locator('.dt-instructions').innerText()).toBe(
      'Sei knapp.\nAntworte auf Deutsch.',
    );
    await shoot(page, 'details-bot-light.png');
    await pane(page, 'Rechner');
    await page.getByText('Noch kein Rechner').waitFor();
    await pane(page, 'Anrufe');
    await page.getByText('Noch keine Anrufe in diesem Chat.').waitFor();
  });

  it('offers chips for two bots with computers and adds Calls when a call arrives', async () => {
    const page = await open('/chat/c_team', 'dark');
    expect(await paneNames(page)).toEqual(['Mitglieder', 'Rechner']);
    await pane(page, 'Rechner');
    const chips = page.locator('.ch-details .dt-chip');
    expect(await chips.allInnerTexts()).toEqual(['Max', 'Mara']);
    const computer = page.locator('.ch-details .dt-computer .dt-row__title');
    expect(await computer.innerText()).toBe('Werkbank');
    expect(await page.locator('.ch-details .dt-computer .dt-row__sub').innerText()).toBe(
      'verbunden · fragt vor jedem Befehl',
    );
    await chips.nth(1).click();
    await expect.poll(() => computer.innerText()).toBe('Laptop');
    await shoot(page, 'details-group-dark.png');
    await cloud.record(
      ws(),
      'call',
      callRecord({
        id: 'k_1',
        botId: 'b_max',
        chatId: 'c_team',
        counterpart: 'Druckerei Hahn',
        number: '+49 30 555123',
        seconds: 95,
      }),
    );
    await expect
      .poll(() => paneNames(page), { timeout: 15000 })
      .toEqual(['Mitglieder', 'Rechner', 'Anrufe']);
    await pane(page, 'Anrufe');
    expect(await page.locator('.ch-details .dt-call').innerText()).toContain('Druckerei Hahn');
    expect(await page.locator('.ch-details .dt-call').innerText()).toContain('01:35');
  });
});
