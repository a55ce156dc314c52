// The vault and integrations screens in Chromium against the real local cloud: creating,
// editing without a value, a taken name at the field, rights by role, deleting with a refused
// delete put back; the honest integrations screen with its consent banner and the Orvex page.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_URL, type Account, type TestCloud } from '../support/cloud';
import { botRecord } from '../support/records';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
const open: BrowserSession[] = [];

beforeAll(async () => {
  cloud = await startCloud();
});
afterAll(() => cloud?.dispose());
afterEach(async () => {
  await Promise.all(open.splice(0).map((session) => session.close()));
});

/** A browser signed in as `who`, in `who.workspaceId`, showing `path`. */
async function signedIn(who: Account, path: string): Promise<BrowserSession> {
  const session = await openBrowser();
  open.push(session);
  await presetSession(session.context, who.token);
  await session.context.addInitScript((id) => {
    if (!sessionStorage.getItem('murra.test.workspace')) {
      localStorage.setItem('murra.workspace', id);
      sessionStorage.setItem('murra.test.workspace', '1');
    }
  }, who.workspaceId);
  await session.page.goto(`${CLOUD_URL}${path}`);
  return session;
}

describe('vault', () => {
  it('creates, refuses a taken name at the field, edits without a value, and deletes', async () => {
    const olga = await cloud.account('olga.vault@example.org', 'Olga Owner');
    const mia = await cloud.member(olga, 'mia.vault@example.org', 'Mia Member');
    await cloud.record(olga.workspaceId, 'bot', botRecord('bot_kim', 'Kim'));

    const { page } = await signedIn(olga, '/vault');
    await page.getByText('Noch nichts im Tresor').waitFor();
    await page.getByRole('button', { name: 'Ersten Eintrag anlegen' }).click();
    const dialog = page.getByRole('dialog', { name: 'Neuer Eintrag' });
    const name = dialog.getByPlaceholder('GITHUB_TOKEN');
    await name.pressSequentially('gh-token.read');
    await expect(name.inputValue()).resolves.toBe('GH_TOKEN_READ');
    await dialog.getByPlaceholder('Token einfügen').fill('ghp_browserSecret01');
    // The only bot of the workspace starts allowed.
    await expect(
      dialog
        .getByRole('switch', { name: 'Kim darf GH_TOKEN_READ nutzen' })
        .getAttribute('aria-checked'),
    ).resolves.toBe('true');
    await dialog.getByRole('button', { name: 'In den Tresor legen' }).click();
    await page.getByText('GH_TOKEN_READ liegt im Tresor.').waitFor();
    const row = page.locator('[data-entry="GH_TOKEN_READ"]');
    await row.getByText('Kim').waitFor();

    await page.getByRole('button', { name: 'Neuer Eintrag' }).click();
    await dialog.getByPlaceholder('GITHUB_TOKEN').fill('GH_TOKEN_READ');
    await dialog.getByPlaceholder('Token einfügen').fill('another-value');
    await dialog.getByRole('button', { name: 'In den Tresor legen' }).click();
    await dialog.getByText('Diesen Namen gibt es im Tresor schon.').waitFor();
    await dialog.getByRole('button', { name: 'Abbrechen' }).click();

    const sent: unknown[] = [];
    page.on('request', (request) => {
      if (request.method() === 'PATCH') sent.push(request.postDataJSON());
    });
    await row.getByRole('button', { name: 'GH_TOKEN_READ: mehr' }).click();
    await page.getByRole('menuitem', { name: 'Bearbeiten' }).click();
    const edit = page.getByRole('dialog', { name: 'GH_TOKEN_READ bearbeiten' });
    await edit.getByPlaceholder('GitHub, nur Lesen im Repo team/app').fill('Nur Lesen');
    await edit.getByRole('button', { name: 'Speichern' }).click();
    await row.getByText('Nur Lesen').waitFor();
    expect(sent).toEqual([{ note: 'Nur Lesen', ask: true, botIds: ['bot_kim'] }]);

    // A member sees the entry but no menu on it.
    const other = await signedIn(mia, '/vault');
    await other.page.locator('[data-entry="GH_TOKEN_READ"]').waitFor();
    expect(await other.page.getByRole('button', { name: 'GH_TOKEN_READ: mehr' }).count()).toBe(0);

    // A delete that does not reach the cloud puts the row back.
    await page.route('**/api/vault/*', (route) =>
      route.request().method() === 'DELETE' ? route.abort('failed') : route.continue(),
    );
    await row.getByRole('button', { name: 'GH_TOKEN_READ: mehr' }).click();
    await page.getByRole('menuitem', { name: 'Löschen' }).click();
    await page.getByRole('button', { name: 'Eintrag löschen' }).click();
    await page.getByText(/Der Eintrag wurde nicht gelöscht\./).waitFor();
    await row.waitFor();
    await page.unroute('**/api/vault/*');

    await row.getByRole('button', { name: 'GH_TOKEN_READ: mehr' }).click();
    await page.getByRole('menuitem', { name: 'Löschen' }).click();
    await page.getByRole('button', { name: 'Eintrag löschen' }).click();
    await page.getByText('GH_TOKEN_READ ist gelöscht.').waitFor();
    await page.getByText('Noch nichts im Tresor').waitFor();
    expect(
      (await cloud.call<{ entries: unknown[] }>(olga, 'GET', '/api/vault')).body.entries,
    ).toEqual([]);
    expect(await page.content()).not.toContain('ghp_browserSecret01');
  });
});

describe('integrations', () => {
  it('says honestly that nothing is connected, lets bots in, and opens the Orvex page', async () => {
    const ida = await cloud.account('ida.integrations@example.org', 'Ida Intake');
    const { page, context } = await signedIn(ida, '/integrations');
    await page.getByText('Noch keine Integration verbunden').waitFor();
    await page.getByText('Deine Bots sehen diese Integrationen noch nicht.').waitFor();
    await page.getByRole('button', { name: 'Bots erlauben' }).click();
    await page
      .getByText('Deine Bots sehen diese Integrationen noch nicht.')
      .waitFor({ state: 'detached' });
    const me = await cloud.call<{ account?: { botsUseHub?: boolean } }>(
      ida,
      'GET',
      '/api/bootstrap',
    );
    expect(JSON.stringify(me.body)).toContain('"botsUseHub":true');

    const [popup] = await Promise.all([
      context.waitForEvent('page'),
      page.getByRole('button', { name: 'In Orvex verbinden' }).first().click(),
    ]);
    await popup.waitForLoadState();
    expect(popup.url()).toBe(`${CLOUD_URL}/hub/integrations?lang=de`);
    await popup.getByText(/mit keiner Orvex-Plattform/).waitFor();
  });
});
