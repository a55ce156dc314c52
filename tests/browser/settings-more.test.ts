// The settings screen's account switch while the cloud is up and down, the platform's time
// zones as the cloud takes them, and the More screen at a narrow width.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, repoRoot, startCloud, type BrowserSession } from './harness';

const axeSource = readFileSync(join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');

/** Serious and critical findings of axe on the page as it is. */
async function seriousViolations(page: Page): Promise<string[]> {
  // Evaluated through the driver: the page's security policy refuses inline scripts.
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    type Found = { id: string; impact: string | null; nodes: { target: string[] }[] };
    const axe = (
      window as unknown as { axe: { run: (c: unknown) => Promise<{ violations: Found[] }> } }
    ).axe;
    return (await axe.run(document)).violations;
  });
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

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

  for (const theme of ['light', 'dark'] as const) {
    it(`team, invite sheet, settings and More have no serious accessibility findings (${theme})`, async () => {
      const owner = await cloud.account(`axe.${theme}@example.org`, 'Alma Axe');
      await cloud.member(owner, `axe.member.${theme}@example.org`, 'Mats Member');
      await cloud.call(owner, 'POST', '/api/invites', { role: 'member' });
      const { page } = await signedIn(owner.token, '/team');
      await page.evaluate((t) => localStorage.setItem('murra.theme', t), theme);
      const found: Record<string, string[]> = {};
      for (const path of ['/team', '/team?invite=1', '/settings', '/more']) {
        await page.goto(`${CLOUD_URL}${path}`);
        await page.getByRole('heading', { level: 1 }).first().waitFor();
        // Let the entrance animations finish so colours are measured at rest.
        await page.waitForTimeout(600);
        found[path] = await seriousViolations(page);
      }
      expect(found).toEqual({ '/team': [], '/team?invite=1': [], '/settings': [], '/more': [] });
    });
  }
});
