// Signing in through the browser path: the app's button, the cloud's own pages (e-mail,
// registration, the code from its outbox, consent) and the way back to /auth/done.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, repoRoot, signUpToConsent, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let session: BrowserSession;
let page: Page;
let counter = 0;

beforeAll(async () => {
  cloud = await startCloud();
});
afterAll(() => cloud?.dispose());
beforeEach(async () => {
  session = await openBrowser();
  page = session.page;
});
afterEach(() => session?.close());

/** Walks a new person through the cloud's pages up to the consent question. */
async function reachConsent(email: string, name: string): Promise<void> {
  await page.goto(`${CLOUD_URL}/`);
  await signUpToConsent(page, cloud, email, name);
}

describe('browser sign-in', () => {
  it('a new person signs in, lands in the loaded workspace, and a reload changes nothing', async () => {
    counter += 1;
    const exchanges: string[] = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/auth/desktop/exchange')) exchanges.push(r.url());
    });
    await reachConsent(`neu${counter}@example.org`, 'Frieda Neumann');
    await page.getByRole('button', { name: 'Erlauben' }).click();
    await page.getByRole('heading', { name: 'Hallo Frieda' }).waitFor({ timeout: 15000 });
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('murra.session'))).toBeTruthy();
    expect(await page.evaluate(() => sessionStorage.getItem('murra.login'))).toBeNull();
    expect(exchanges).toHaveLength(1);

    await page.reload();
    await page.getByRole('heading', { name: 'Hallo Frieda' }).waitFor({ timeout: 15000 });
    expect(new URL(page.url()).pathname).toBe('/');
    expect(exchanges).toHaveLength(1);
    expect(await page.getByText('Die Anmeldung hat nicht geklappt').count()).toBe(0);
  });

  it('declining access shows the declined text on the sign-in screen', async () => {
    counter += 1;
    await reachConsent(`nein${counter}@example.org`, 'Nora Nein');
    await page.getByRole('button', { name: 'Ablehnen' }).click();
    await page
      .getByText(
        'Du hast den Zugriff im Browser abgelehnt. Ohne ihn kann deine Murra nicht für dich arbeiten.',
      )
      .waitFor({ timeout: 15000 });
    expect(new URL(page.url()).pathname).toBe('/');
    await page.getByRole('button', { name: 'Erneut versuchen' }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('murra.session'))).toBeNull();
  });

  it('coming back to /auth/done in a fresh tab shows the failed text at "/"', async () => {
    await page.goto(`${CLOUD_URL}/auth/done?code=abc&state=lg_unknown`);
    await page
      .getByText('Die Anmeldung hat nicht geklappt. Versuch es bitte noch einmal.')
      .waitFor();
    expect(new URL(page.url()).pathname + new URL(page.url()).search).toBe('/');
  });

  it('a deep path while signed out becomes "/" and the language switch works', async () => {
    await page.goto(`${CLOUD_URL}/calls?new=1`);
    await page.getByRole('heading', { name: 'Deine Murra wartet auf dich' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/');
    await page.getByRole('radio', { name: 'EN' }).click();
    await page.getByRole('heading', { name: 'Your murra is waiting for you' }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');
    expect(await page.evaluate(() => localStorage.getItem('murra.lang'))).toBe('en');
  });

  it('the sign-in screen passes the accessibility checks in both themes', async () => {
    const axe = readFileSync(join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');
    for (const colorScheme of ['dark', 'light'] as const) {
      await page.emulateMedia({ colorScheme });
      await page.goto(`${CLOUD_URL}/`);
      await page.getByRole('button', { name: 'Mit Orvex anmelden' }).waitFor();
      expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(colorScheme);
      // Evaluated through the driver, so the page's script policy does not apply to the checker.
      await page.evaluate(axe);
      const violations = await page.evaluate(async () => {
        const runner = (
          window as unknown as { axe: { run(): Promise<{ violations: { id: string }[] }> } }
        ).axe;
        return (await runner.run()).violations.map((v) => v.id);
      });
      expect(violations, colorScheme).toEqual([]);
    }
  });
});
