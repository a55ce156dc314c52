// The home screen in real Chromium against the local cloud: every section filled from a
// seeded workspace, an accessibility scan in both themes, and screenshots of both themes at
// a wide and a narrow size (saved under build/screenshots/ for a look by eye).
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seedWorkspace, type SeededWorkspace } from './frame-seed';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, repoRoot, startCloud, type BrowserSession } from './harness';

const axeSource = readFileSync(join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');
const shots = join(repoRoot, 'build', 'screenshots');

let cloud: TestCloud;
let seeded: SeededWorkspace;
let session: BrowserSession;

beforeAll(async () => {
  cloud = await startCloud();
  seeded = await seedWorkspace(cloud, 'home');
  mkdirSync(shots, { recursive: true });
});
afterAll(() => cloud?.dispose());
beforeEach(async () => {
  session = await openBrowser();
});
afterEach(() => session?.close());

async function openHome(page: Page, token: string, query = ''): Promise<void> {
  await presetSession(session.context, token);
  await page.goto(`${CLOUD_URL}/${query}`);
  await page.locator('.home').waitFor({ timeout: 30000 });
}

interface AxeViolation {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string[] }[];
}

async function seriousViolations(page: Page): Promise<string[]> {
  // Evaluated through the driver: the page's security policy refuses inline scripts.
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const axe = (
      window as unknown as { axe: { run: (ctx: unknown) => Promise<{ violations: unknown[] }> } }
    ).axe;
    const result = await axe.run(document);
    return result.violations as AxeViolation[];
  });
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.help} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe('home', () => {
  it('gathers what needs the person now, the murra, live calls, first steps and today', async () => {
    const { page } = session;
    await openHome(page, seeded.ada.token);
    await page.getByRole('heading', { name: 'Hallo Ada', level: 1 }).waitFor();
    expect(await page.locator('.m-page-header__subtitle').textContent()).toBe(
      'Eine Entscheidung wartet auf dich. 2 Bots arbeiten gerade.',
    );
    const strip = page.getByRole('region', { name: 'Die Murra gerade' });
    expect(await strip.locator('.home-tile__name').allTextContents()).toEqual([
      'Max',
      'Mara',
      'Ida',
      'Kai',
      'Lu',
      'Neuer Bot',
    ]);
    expect(await strip.getByRole('link', { name: /Max/ }).getAttribute('href')).toBe('/chat/c_max');
    expect(await strip.getByRole('button', { name: /Kai/ }).count()).toBe(1);

    const bands = page.getByRole('region', { name: 'Laufender Anruf' });
    expect(await bands.count()).toBe(1);
    const band = bands.getByRole('link');
    expect(await band.locator('.home-band__title').textContent()).toBe(
      'Mara telefoniert mit Druckerei Hahn',
    );
    expect(await band.textContent()).toContain('Angebot für Flyer einholen');
    expect(await band.getAttribute('href')).toBe('/chat/c_mara');

    const ask = page.locator('.home-ask');
    expect(await ask.count()).toBe(1);
    expect(await ask.locator('.home-ask__bot').textContent()).toBe('Max');
    expect(await ask.getByRole('link', { name: '#Launch Frühjahr' }).getAttribute('href')).toBe(
      '/chat/c_launch',
    );
    expect(await ask.locator('.home-ask__title').textContent()).toBe('npm publish ausführen');
    expect(await ask.locator('.home-ask__time').textContent()).toMatch(/^\d\d:\d\d$/);

    // Bot, computer and number are there; the Claude key and a second person are not.
    const steps = page.locator('.home-steps');
    expect(await page.locator('.home-count').textContent()).toBe('3 von 5');
    expect(await steps.locator('s').allTextContents()).toEqual([
      'Ersten Bot anlegen',
      'Rechner verbinden',
      'Einem Bot eine Nummer geben',
    ]);
    expect(
      await steps.getByRole('link', { name: /Team einladen · optional/ }).getAttribute('href'),
    ).toBe('/team?invite=1');

    const done = page.locator('.home-done__text');
    expect(await done.allTextContents()).toEqual([
      'Routine „Morgenbericht“',
      'Anruf von Firma Berger',
    ]);
  });

  it('a new workspace shows the quiet states and the first-bot tile', async () => {
    const fresh = await cloud.account('fresh-home@example.org', 'Nora Neu');
    const { page } = session;
    await openHome(page, fresh.token);
    expect(await page.locator('.m-page-header__subtitle').textContent()).toBe(
      'Nichts wartet auf dich. Gerade arbeitet kein Bot.',
    );
    expect(await page.locator('.home-tile__name').allTextContents()).toEqual(['Erster Bot']);
    await page.getByText('Alles entschieden').waitFor();
    expect(await page.locator('.home-count').textContent()).toBe('0 von 5');
    await page
      .getByText('Heute ist noch nichts erledigt. Gib einem Bot im Chat eine Aufgabe.')
      .waitFor();
  });

  for (const theme of ['light', 'dark'] as const) {
    it(`has no serious accessibility violations in the ${theme} theme`, async () => {
      const { page } = session;
      await page.setViewportSize({ width: 1280, height: 900 });
      await openHome(page, seeded.ada.token, `?theme=${theme}`);
      expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      // Let the entrance animations finish so colours are measured at rest.
      await page.waitForTimeout(600);
      expect(await seriousViolations(page)).toEqual([]);
      for (const [width, height, size] of [
        [1280, 900, 'wide'],
        [390, 844, 'narrow'],
      ] as const) {
        await page.setViewportSize({ width, height });
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(shots, `home-${theme}-${size}.png`) });
      }
      expect(await seriousViolations(page)).toEqual([]);
    });
  }
});
