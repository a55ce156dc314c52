// Icons and bot faces in real Chromium: each is a small <svg> pointing into the page's symbol
// sheet, and it must actually paint: line icons in the text colour of the current theme, bot
// shapes in the bot's colour, in light, dark and with more contrast.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { seedWorkspace, type SeededWorkspace } from './frame-seed';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let seeded: SeededWorkspace;
let session: BrowserSession;

beforeAll(async () => {
  cloud = await startCloud();
  seeded = await seedWorkspace(cloud, 'icons');
  session = await openBrowser();
  await presetSession(session.context, seeded.ada.token);
  await session.context.addInitScript(
    (id) => localStorage.setItem('murra.workspace', id),
    seeded.ada.workspaceId,
  );
});
afterAll(async () => {
  await session?.close();
  await cloud?.dispose();
});

type Rgb = [number, number, number];

function parseRgb(css: string): Rgb {
  const parts = css.match(/[\d.]+/g)?.map(Number) ?? [];
  if (parts.length < 3) throw new Error(`not a colour: ${css}`);
  return [parts[0], parts[1], parts[2]];
}

/**
 * How many pixels of a screenshot of `target` are nearer `ink` than `paper`: a drawing that
 * failed to paint leaves none.
 */
async function inkedPixels(page: Page, target: Locator, ink: Rgb, paper: Rgb): Promise<number> {
  const png = (await target.screenshot({ animations: 'disabled' })).toString('base64');
  return page.evaluate(
    async ([data, ink, paper]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      if (!context) return -1;
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const distance = (i: number, c: number[]) =>
        Math.hypot(pixels[i] - c[0], pixels[i + 1] - c[1], pixels[i + 2] - c[2]);
      let inked = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (distance(i, ink) < distance(i, paper) / 2) inked += 1;
      }
      return inked;
    },
    [png, ink, paper] as const,
  );
}

/** The colour an element is drawn in and the background it sits on. */
function colours(target: Locator): Promise<{ ink: string; paper: string }> {
  return target.evaluate((element) => {
    let node: Element | null = element;
    let paper = 'rgb(255, 255, 255)';
    while (node) {
      const background = getComputedStyle(node).backgroundColor;
      if (!/rgba\(.*, 0\)$|transparent/.test(background)) {
        paper = background;
        break;
      }
      node = node.parentElement;
    }
    return { ink: getComputedStyle(element).color, paper };
  });
}

describe('icons from the symbol sheet', () => {
  it('paint in the theme text colour and bot colours in light, dark and more contrast', async () => {
    const { page } = session;
    await page.goto(`${CLOUD_URL}/`);
    const sidebar = page.getByRole('complementary', { name: 'Seitenleiste' });
    const search = sidebar.getByRole('button', { name: 'Suchen oder Befehl' }).locator('svg');
    const maxFace = sidebar.locator('.mf-pin', { hasText: 'Max' }).locator('svg');
    await search.waitFor({ timeout: 30000 });
    expect(await search.locator('use').getAttribute('href')).toBe('#mi-search');
    expect(await search.boundingBox()).toMatchObject({ width: 16, height: 16 });

    const inks: string[] = [];
    for (const [colorScheme, contrast] of [
      ['light', 'no-preference'],
      ['dark', 'no-preference'],
      ['light', 'more'],
      ['dark', 'more'],
    ] as const) {
      await page.emulateMedia({ colorScheme, contrast });
      await expect
        .poll(() => page.evaluate(() => document.documentElement.dataset.theme))
        .toBe(colorScheme);
      const { ink, paper } = await colours(search);
      inks.push(ink);
      const where = `${colorScheme}, contrast ${contrast}`;
      expect(
        await inkedPixels(page, search, parseRgb(ink), parseRgb(paper)),
        where,
      ).toBeGreaterThan(12);
      // Max is a square in #6f95ff: most of his face is that colour.
      const face = await colours(maxFace);
      expect(
        await inkedPixels(page, maxFace, [0x6f, 0x95, 0xff], parseRgb(face.paper)),
        where,
      ).toBeGreaterThan(150);
    }
    // The icon followed each theme's own text colour.
    expect(new Set(inks).size).toBeGreaterThan(1);
    expect(await page.locator('#m-symbols symbol').count()).toBe(
      await page
        .locator('#m-symbols symbol')
        .evaluateAll((symbols) => new Set(symbols.map((s) => s.id)).size),
    );
  }, 120000);
});
