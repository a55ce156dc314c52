// The routines screen in real Chromium against the local cloud, with the bot answering through a
// fake model on loopback: a routine made in the dialog, Run now with its toast, spinner, notice
// and answer in the chat and the home screen's "Heute erledigt", a second person seeing the row
// change live, a run at its time by the cloud's clock, pausing and deleting; the More screen's
// count of active routines. Screenshots of both themes land in build/screenshots/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { CLOUD_URL, type Account, type TestCloud } from '../support/cloud';
import { openSignedIn, repoRoot, startCloud, type BrowserSession } from './harness';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const KEY = 'sk-ant-routines-e2e-1';
const REPLY = 'Guten Morgen, hier ist dein Briefing mit drei Punkten.';
const shots = join(repoRoot, 'build', 'screenshots');

let model: FakeModelServer;
let cloud: TestCloud;
let ada: Account;
let grace: Account;
let botId: string;
const sessions: BrowserSession[] = [];

// A request in Ada's workspace that must succeed.
const api = (who: Account, method: string, path: string, body?: unknown) =>
  cloud.callOk<Json>({ token: who.token, workspaceId: ada.workspaceId }, method, path, body);

beforeAll(async () => {
  model = await startFakeModel({
    keys: [KEY],
    reply: () => REPLY,
    behaviour: 'slow',
    pieceSize: 4,
    pieceDelayMs: 400,
  });
  process.env.MURRA_PROVIDER_URL_ANTHROPIC = model.url;
  cloud = await startCloud();
  ada = await cloud.account('ada-routines@example.org', 'Ada Lovelace');
  grace = await cloud.account('grace-routines@example.org', 'Grace Hopper');
  await cloud.addMember(ada.workspaceId, grace.personId, 'member');
  await api(ada, 'PUT', '/api/keys/anthropic', { key: KEY });
  // The browser's zone is UTC; a workspace left at Berlin would take it over on the owner's start.
  await api(ada, 'PATCH', '/api/workspace', { timeZone: 'UTC' });
  botId = (await api(ada, 'POST', '/api/bots', { name: 'Nova' })).bot.id;
  await api(ada, 'POST', '/api/chats', { title: 'Launch Team', bots: [botId] });
});
afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});
afterEach(async () => {
  while (sessions.length) await sessions.pop()?.close();
});

const open = (who: Account, path: string, theme: 'light' | 'dark' = 'light'): Promise<Page> =>
  openSignedIn(sessions, { token: who.token, workspaceId: ada.workspaceId }, path, {
    theme,
    ready: (page) =>
      page.getByRole('heading', { name: 'Routinen', level: 1 }).waitFor({ timeout: 20000 }),
  });

function shoot(page: Page, name: string) {
  mkdirSync(shots, { recursive: true });
  return page.screenshot({ path: join(shots, name), fullPage: true });
}

const row = (page: Page, title: string) => page.locator('.rt-row', { hasText: title });

describe('the routines screen', () => {
  it('makes a routine, runs it now for everyone to see, at its time, then pauses and deletes it', async () => {
    const page = await open(ada, '/routines');
    await page.getByText('Noch keine Routinen').waitFor();
    await shoot(page, 'routines-empty-light.png');
    await page.getByRole('button', { name: 'Neue Routine' }).click();
    await page.getByLabel('Name').fill('Morgen-Briefing');
    await page.getByLabel('Was der Bot tun soll').fill('Fass die Nachrichten zusammen.');
    await page.getByRole('radio', { name: 'Täglich' }).click();
    await page.getByLabel('Uhrzeit').fill('07:30');
    await page.getByText('Täglich um 07:30, UTC').waitFor();
    await shoot(page, 'routines-dialog-daily-light.png');
    await page.getByRole('button', { name: 'Routine anlegen', exact: true }).click();
    const mine = row(page, 'Morgen-Briefing');
    await mine.waitFor();
    expect(await mine.locator('.rt-row__line').first().textContent()).toMatch(
      /^Nova · Täglich um 07:30 · nächster Lauf (heute|morgen) 07:30$/,
    );

    const other = await open(grace, '/routines', 'dark');
    const theirs = row(other, 'Morgen-Briefing');
    await theirs.waitFor();

    await mine.getByRole('button', { name: 'Jetzt ausführen' }).click();
    await page.getByText('„Morgen-Briefing“ läuft.').waitFor();
    await mine.locator('.rt-spinner').waitFor();
    await theirs.getByText('läuft gerade').waitFor();
    expect(await mine.getByRole('button', { name: 'Jetzt ausführen' }).isDisabled()).toBe(true);
    await shoot(other, 'routines-running-dark.png');
    await mine.getByText(/^zuletzt \d+\. /).waitFor({ timeout: 20000 });
    await theirs.getByText(/^zuletzt \d+\. /).waitFor({ timeout: 20000 });
    expect(await mine.locator('.rt-spinner').count()).toBe(0);

    await mine.getByRole('link', { name: 'im Chat' }).click();
    await page.locator('.ch-notice--routine', { hasText: 'Morgen-Briefing' }).waitFor();
    await page.locator('.ch-row', { hasText: REPLY }).waitFor();
    await page.goto(CLOUD_URL + '/');
    const done = page.locator('section', { hasText: 'Heute erledigt' });
    await done.getByText('Routine „Morgen-Briefing“').waitFor({ timeout: 20000 });

    // At its time by the cloud's clock: the notice comes again.
    const routine = ((await api(ada, 'GET', '/api/bootstrap')).routines as Json[])[0];
    const moved = (await cloud.moveClock(0)) as { now?: string };
    const seconds = Math.floor((Date.parse(routine.nextRunAt) - Date.parse(moved.now!)) / 1000);
    await cloud.moveClock(seconds - 2);
    await theirs.getByText('läuft gerade').waitFor({ timeout: 20000 });
    await theirs.getByText(/^zuletzt \d+\. /).waitFor({ timeout: 20000 });
    const messages = (await api(ada, 'GET', `/api/chats/${routine.chatId}/messages`))
      .messages as Json[];
    expect(messages.filter((m) => m.kind === 'routine')).toHaveLength(2);

    await page.goto(CLOUD_URL + '/routines');
    await mine.waitFor();
    await mine.getByRole('switch', { name: 'Morgen-Briefing aktiv' }).click();
    await mine.getByText(/ · pausiert$/).waitFor();
    await theirs.getByText(/ · pausiert$/).waitFor();
    await shoot(page, 'routines-paused-light.png');

    await mine.getByRole('button', { name: 'Mehr' }).click();
    await page.getByRole('menuitem', { name: 'Löschen' }).click();
    await page.getByText('„Morgen-Briefing“ löschen?').waitFor();
    await page.getByRole('button', { name: 'Routine löschen' }).click();
    await page.getByText('Routine gelöscht.').waitFor();
    await theirs.waitFor({ state: 'detached' });
    expect(await row(page, 'Morgen-Briefing').count()).toBe(0);
  });

  it('the More screen counts the active routines as they change and leads to them', async () => {
    const page = await open(grace, '/routines');
    await page.setViewportSize({ width: 390, height: 800 });
    await page.goto(CLOUD_URL + '/more');
    const link = page.getByRole('link', { name: /^Routinen/ });
    await link.getByText('0 aktiv', { exact: true }).waitFor({ timeout: 20000 });
    const made = await api(ada, 'POST', '/api/routines', {
      botId,
      title: 'Wochenbericht',
      prompt: 'Fass die Woche zusammen.',
      kind: 'weekly',
      time: '16:00',
      day: 5,
    });
    await link.getByText('1 aktiv', { exact: true }).waitFor();
    await api(ada, 'PATCH', `/api/routines/${made.routine.id}`, { enabled: false });
    await link.getByText('0 aktiv', { exact: true }).waitFor();
    await link.click();
    await page.waitForURL(`${CLOUD_URL}/routines`);
    await row(page, 'Wochenbericht')
      .getByText(/^Nova · Freitags um 16:00 · pausiert$/)
      .waitFor();
    await api(ada, 'DELETE', `/api/routines/${made.routine.id}`);
  });
});
