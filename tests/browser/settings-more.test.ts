// The settings screen's account switch while the cloud is up and down, the platform's time
// zones as the cloud takes them, and the More screen at a narrow width.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let session: BrowserSession | null = null;

beforeAll(async () => {
  cloud = await startCloud();
});
afterAll(() => cloud?.dispose());
afterEach(async () => {
  await session?.close();
  session = null;
});

async function signedIn(token: string, path: string): Promise<BrowserSession> {
  session = await openBrowser();
  await presetSession(session.context, token);
  await session.page.goto(`${CLOUD_URL}${path}`);
  await session.page.waitForFunction(() => localStorage.getItem('murra.workspace') !== null, null, {
    timeout: 20000,
  });
  return session;
}

describe('settings and more', () => {
  it('every time-zone name Chromium offers is accepted by the cloud', async () => {
    const owner = await cloud.account('zones@example.org', 'Zoe Zone');
    const { page } = await signedIn(owner.token, '/settings');
    const zones = await page.evaluate(() => Intl.supportedValuesOf('timeZone'));
    expect(zones.length).toBeGreaterThan(300);
    // The select offers them all (and maybe the workspace's own in front).
    const offered = await page.locator('#settings-ws-zone option').count();
    expect(offered).toBeGreaterThanOrEqual(zones.length);
    const refused: string[] = [];
    for (const timeZone of zones) {
      const answer = await cloud.call(owner, 'PATCH', '/api/workspace', { timeZone });
      if (answer.status !== 200) refused.push(timeZone);
    }
    expect(refused).toEqual([]);
  });

  it('the bots switch turns on and off, and flips back with its toast while the cloud is down', async () => {
    const person = await cloud.account('hub@example.org', 'Hugo Hub');
    const { page } = await signedIn(person.token, '/settings');
    const toggle = page.getByRole('switch', { name: 'Bots dürfen dein Orvex-Konto nutzen' });
    await toggle.click();
    await page
      .getByText(
        'Bots können jetzt in deinem Orvex-Konto nachsehen. Änderungen gibst du jedes Mal frei.',
      )
      .waitFor();
    const boot = await cloud.call<{ botsUseHub: boolean }>(person, 'GET', '/api/bootstrap');
    expect(boot.body.botsUseHub).toBe(true);
    await toggle.click();
    await page.getByText('Bots nutzen dein Orvex-Konto nicht mehr.').waitFor();
    expect(await toggle.getAttribute('aria-checked')).toBe('false');

    await cloud.stop();
    try {
      await toggle.click();
      await page.getByText('Nicht gespeichert. Murra Cloud ist gerade nicht erreichbar.').waitFor();
      expect(await toggle.getAttribute('aria-checked')).toBe('false');
    } finally {
      await cloud.restart();
    }
    const after = await cloud.call<{ botsUseHub: boolean }>(person, 'GET', '/api/bootstrap');
    expect(after.body.botsUseHub).toBe(false);
  });

  it('the More screen at a narrow width counts, switches theme and workspace', async () => {
    const owner = await cloud.account('more.owner@example.org', 'Mona More');
    const guest = await cloud.account('more.guest@example.org', 'Gero Guest');
    await cloud.addMember(guest.workspaceId, owner.personId, 'member');
    const { page } = await signedIn(owner.token, '/more');
    await page.setViewportSize({ width: 390, height: 800 });
    await page.getByRole('heading', { name: 'Mehr', level: 1 }).waitFor();
    await page.getByText('Murra von Mona · Inhaber').waitFor();
    await page.getByRole('link', { name: /Team\s*1 Mensch/ }).waitFor();
    await page.getByRole('link', { name: /Tresor\s*0 Einträge/ }).waitFor();

    await page
      .getByRole('radiogroup', { name: 'Darstellung' })
      .getByRole('radio', { name: 'Dunkel' })
      .click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark');
    await page
      .getByRole('radiogroup', { name: 'Sprache' })
      .getByRole('radio', { name: 'EN' })
      .click();
    await page.getByRole('heading', { name: 'More', level: 1 }).waitFor();

    await page.getByRole('button', { name: /Murra von Gero/ }).click();
    await page.waitForFunction(
      (ws) => localStorage.getItem('murra.workspace') === ws,
      guest.workspaceId,
    );
    await page.waitForURL(`${CLOUD_URL}/`);
  });
});
