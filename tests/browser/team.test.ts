// Two people in two Chromium profiles against the real cloud: inviting, joining, roles,
// removal, leaving, and the workspace's settings as the other person sees them.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_URL, type Account, type TestCloud } from '../support/cloud';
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

/**
 * A browser signed in as `who`, showing `path` once a workspace has loaded; with `inWorkspace`
 * the app starts in `who.workspaceId` rather than the person's own first workspace.
 */
async function signedIn(who: Account, path: string, inWorkspace = false): Promise<BrowserSession> {
  const session = await openBrowser();
  open.push(session);
  await presetSession(session.context, who.token);
  if (inWorkspace) {
    await session.context.addInitScript((id) => {
      if (!sessionStorage.getItem('murra.test.workspace')) {
        localStorage.setItem('murra.workspace', id);
        sessionStorage.setItem('murra.test.workspace', '1');
      }
    }, who.workspaceId);
  }
  await session.page.goto(`${CLOUD_URL}${path}`);
  await session.page.waitForFunction(() => localStorage.getItem('murra.workspace') !== null, null, {
    timeout: 20000,
  });
  return session;
}

const storedWorkspace = (session: BrowserSession) =>
  session.page.evaluate(() => localStorage.getItem('murra.workspace'));

const OFFLINE = 'Keine Verbindung zu Murra Cloud. Die App versucht es weiter.';

describe('team', () => {
  it('invite, copy, join in lower case, a live role change, and a removal that moves the app', async () => {
    const owner = await cloud.account('olga.team@example.org', 'Olga Owner');
    const nora = await cloud.account('nora.team@example.org', 'Nora Neu');

    const olga = await signedIn(owner, '/team');
    await olga.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: CLOUD_URL,
    });
    const op = olga.page;
    await op.getByRole('button', { name: 'Einladen' }).click();
    const sheet = op.getByRole('dialog', { name: 'Menschen einladen' });
    await sheet.getByRole('button', { name: 'Code erzeugen' }).click();
    const shown = sheet.locator('.team-code__value');
    await shown.waitFor();
    const code = (await shown.textContent()) ?? '';
    expect(code).toMatch(/^MURRA-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    await sheet.getByRole('button', { name: 'Kopieren' }).click();
    await sheet.getByRole('button', { name: 'Kopiert' }).waitFor();
    expect(await op.evaluate(() => navigator.clipboard.readText())).toBe(code);
    await sheet.getByRole('button', { name: 'Fertig' }).click();
    expect(new URL(op.url()).search).toBe('');
    // The open invite is listed; its full code never is.
    await op.getByText('Mitglied · von Olga · noch 7 Tage gültig').waitFor();
    expect(await op.getByText(code).count()).toBe(0);

    const noraSession = await signedIn(nora, '/team?join=1');
    const np = noraSession.page;
    const join = np.getByRole('dialog', { name: 'Mit Code beitreten' });
    await join.getByLabel('Einladungscode').fill(code.toLowerCase());
    await join.getByLabel('Einladungscode').press('Enter');
    await np.getByText('Willkommen in „Murra von Olga“.').waitFor({ timeout: 15000 });
    await expect.poll(() => storedWorkspace(noraSession)).toBe(owner.workspaceId);
    await np.getByText('Olga Owner', { exact: true }).waitFor();
    expect(new URL(np.url()).search).toBe('');
    expect(await np.getByRole('button', { name: 'Einladen' }).count()).toBe(0);

    // The owner sees the newcomer without reloading, and makes her an admin.
    await op.getByText('Nora Neu', { exact: true }).waitFor({ timeout: 15000 });
    await op.getByRole('button', { name: 'Rolle von Nora Neu ändern' }).click();
    await op.getByRole('menuitemcheckbox', { name: 'Admin' }).click();
    // Her open screen gains the invite button and the open invites.
    await np.getByRole('button', { name: 'Einladen' }).waitFor({ timeout: 15000 });
    await np.getByRole('heading', { name: 'Offene Einladungen' }).waitFor();
    expect(await np.getByRole('button', { name: /Rolle von Olga/ }).count()).toBe(0);

    // Removed, her app moves to her own workspace and does not stay offline.
    await op.getByRole('button', { name: 'Rolle von Nora Neu ändern' }).click();
    await op.getByRole('menuitem', { name: 'Aus dem Workspace entfernen' }).click();
    const confirm = op.getByRole('alertdialog', { name: 'Nora Neu entfernen?' });
    await confirm.getByRole('button', { name: 'Entfernen' }).click();
    await op.getByText('Mitglied entfernt.').waitFor();
    await expect
      .poll(() => storedWorkspace(noraSession), { timeout: 8000, interval: 250 })
      .toBe(nora.workspaceId);
    await np
      .getByText('Ein Mensch arbeitet hier mit 0 Bots.', { exact: false })
      .waitFor({ timeout: 5000 });
    await expect.poll(() => np.getByText(OFFLINE).count(), { timeout: 5000 }).toBe(0);
    expect(await op.getByText('Nora Neu', { exact: true }).count()).toBe(0);
  });

  it('words a used and a revoked code, and closing the join sheet leaves /team', async () => {
    const owner = await cloud.account('owner.codes@example.org', 'Otto Owner');
    const first = await cloud.account('first.codes@example.org', 'Fritz First');
    const late = await cloud.account('late.codes@example.org', 'Lena Late');
    const me = { token: owner.token, workspaceId: owner.workspaceId };
    const used = await cloud.call<{ code: string }>(me, 'POST', '/api/invites', { role: 'member' });
    await cloud.call({ token: first.token }, 'POST', '/api/invites/join', {
      code: used.body.code,
    });
    const revoked = await cloud.call<{ id: string; code: string }>(me, 'POST', '/api/invites', {
      role: 'member',
    });
    await cloud.call(me, 'DELETE', `/api/invites/${revoked.body.id}`);

    const { page } = await signedIn(late, '/team?join=1');
    const sheet = page.getByRole('dialog', { name: 'Mit Code beitreten' });
    const field = sheet.getByLabel('Einladungscode');
    for (const code of [used.body.code, revoked.body.code]) {
      await field.fill(code);
      await sheet.getByRole('button', { name: 'Beitreten' }).click();
      await sheet
        .getByText('Dieser Code ist ungültig, abgelaufen oder wurde schon benutzt.')
        .waitFor();
    }
    await sheet.getByRole('button', { name: 'Abbrechen' }).click();
    await sheet.waitFor({ state: 'detached' });
    const url = new URL(page.url());
    expect([url.pathname, url.search]).toEqual(['/team', '']);
    expect(await page.evaluate(() => localStorage.getItem('murra.workspace'))).toBe(
      late.workspaceId,
    );
  });

  it('name and time zone are saved and reach the other person; a member leaves', async () => {
    const owner = await cloud.account('owner.settings@example.org', 'Ida Owner');
    const member = await cloud.member(owner, 'member.settings@example.org', 'Max Member');
    const own = await cloud.account('member.settings@example.org', 'Max Member');

    const ida = await signedIn(owner, '/settings');
    const max = await signedIn(member, '/settings', true);
    await max.page.waitForFunction(
      (ws) => localStorage.getItem('murra.workspace') === ws,
      owner.workspaceId,
    );
    const ip = ida.page;
    const name = ip.getByLabel('Name des Workspaces');
    await name.fill('Studio Nord');
    await name.press('Enter');
    await ip.getByText('Name gespeichert.').waitFor();
    await max.page.getByText('Für dich und den Workspace Studio Nord.').waitFor({ timeout: 15000 });

    await ip.getByLabel('Zeitzone').selectOption('America/New_York');
    await ip.getByText('Zeitzone gespeichert. Routinen laufen ab jetzt danach.').waitFor();
    await expect
      .poll(() => max.page.getByLabel('Zeitzone').inputValue(), { timeout: 15000 })
      .toBe('America/New_York');
    expect(await max.page.getByLabel('Zeitzone').isDisabled()).toBe(true);
    expect(await max.page.locator('#settings-ws-zone option:checked').textContent()).toBe(
      'America/New York',
    );

    // Leaving: the member's app loads his own workspace.
    await max.page.goto(`${CLOUD_URL}/team`);
    await max.page.getByRole('button', { name: 'Workspace verlassen' }).click();
    const ask = max.page.getByRole('alertdialog', { name: '„Studio Nord“ verlassen?' });
    await ask.getByRole('button', { name: 'Verlassen' }).click();
    await max.page.getByText('Du hast den Workspace verlassen.').waitFor();
    await expect.poll(() => storedWorkspace(max)).toBe(own.workspaceId);
    await max.page.getByText('Ein Mensch arbeitet', { exact: false }).waitFor();
  });
});
