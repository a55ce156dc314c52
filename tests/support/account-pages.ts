// Checks of the cloud's account pages as a person sees them in Chromium: the language asked
// for, the app's fonts and theme colours for the system's colour scheme, no accessibility
// finding (axe-core), and nothing wider than a 390-pixel phone. With MURRA_SCREENS_DIR set,
// every checked page is also saved there as a picture, wide and narrow, dark and light.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import type { Page } from 'playwright-core';
import { repoRoot } from './cloud';

/** The app's page background per colour scheme (theme tokens --bg). */
const BACKGROUND = { dark: 'rgb(11, 10, 9)', light: 'rgb(246, 242, 235)' } as const;
const WIDE = { width: 1280, height: 860 };
const NARROW = { width: 390, height: 844 };

const axeSource = readFileSync(join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');

async function axeViolations(page: Page): Promise<string[]> {
  // Evaluated through the driver, so the page's script policy does not apply to the checker.
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const runner = (
      window as unknown as {
        axe: { run(): Promise<{ violations: { id: string; nodes: { target: unknown }[] }[] }> };
      }
    ).axe;
    const result = await runner.run();
    return result.violations.map((v) => `${v.id} ${JSON.stringify(v.nodes.map((n) => n.target))}`);
  });
}

/**
 * Checks the account page shown in `page` in both colour schemes and both widths; `name`
 * names its pictures. Leaves the page dark and wide.
 */
export async function checkAccountPage(page: Page, lang: 'de' | 'en', name: string) {
  expect(await page.evaluate(() => document.documentElement.lang), name).toBe(lang);
  await page.evaluate(() => document.fonts.ready);
  const font = await page.evaluate(() => ({
    family: getComputedStyle(document.body).fontFamily,
    loaded: document.fonts.check('16px "Geist Variable"'),
  }));
  expect(font.family, name).toContain('Geist Variable');
  expect(font.loaded, name).toBe(true);
  const folder = process.env.MURRA_SCREENS_DIR;
  if (folder) mkdirSync(folder, { recursive: true });
  for (const colorScheme of ['dark', 'light'] as const) {
    await page.emulateMedia({ colorScheme });
    // The app's screens follow the system setting live; the account pages by media query.
    await expect
      .poll(() => page.evaluate(() => getComputedStyle(document.body).backgroundColor), {
        message: `${name} ${colorScheme}`,
      })
      .toBe(BACKGROUND[colorScheme]);
    for (const [width, size] of [
      ['wide', WIDE],
      ['narrow', NARROW],
    ] as const) {
      await page.setViewportSize(size);
      const overflow = await page.evaluate(
        () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
      );
      expect(overflow, `${name} ${colorScheme} ${width}: wider than the window`).toBe(0);
      expect(await axeViolations(page), `${name} ${colorScheme} ${width}`).toEqual([]);
      if (folder) {
        await page.screenshot({
          path: join(folder, `${name}-${lang}-${colorScheme}-${width}.png`),
          fullPage: true,
        });
      }
    }
  }
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.setViewportSize(WIDE);
}
