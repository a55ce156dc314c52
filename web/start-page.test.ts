// @vitest-environment node
// The start page's own files in real Chromium, served over HTTP with the content security
// policy the desktop shell sends: the early boot script must apply theme and language before
// the application runs, and the service worker must take over without handling requests.
import { readFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';

// A real browser on a shared machine: page loads may take seconds.
vi.setConfig({ testTimeout: 60_000 });

const webDir = new URL('.', import.meta.url).pathname;
const CSP =
  "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; " +
  "font-src 'self' data:; media-src 'self' blob:; connect-src 'self'";

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// The start page from source; the application script and style sheet are not built here, so
// those requests fail and only the page's own early work is observed.
async function serveFile(path: string): Promise<{ body: Buffer; type: string } | null> {
  const file = path === '/' || path === '/index.html' ? 'index.html' : join('public', path);
  if (file.includes('..')) return null;
  try {
    const body = await readFile(join(webDir, file));
    const type = TYPES[file.slice(file.lastIndexOf('.'))] ?? 'application/octet-stream';
    return { body, type };
  } catch {
    return null;
  }
}

let server: Server;
let origin: string;
let browser: Browser;
const requests: string[] = [];

beforeAll(async () => {
  server = createServer(async (req, res) => {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    requests.push(path);
    const found = await serveFile(path);
    if (!found) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'content-type': found.type,
      'content-security-policy': CSP,
      'cache-control': 'no-store',
    });
    res.end(found.body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  if (!address || typeof address === 'string') throw new Error('no port');
  origin = `http://127.0.0.1:${address.port}`;
  // Playwright gives every launch a fresh, temporary profile directory.
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve));
});

let context: BrowserContext;
let page: Page;
const errors: string[] = [];

// One page serves every case (starting a renderer is the slow part on a busy machine).
beforeAll(async () => {
  context = await browser.newContext();
  page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error' && /Content Security Policy/i.test(m.text())) errors.push(m.text());
  });
}, 60_000);

async function open(query = ''): Promise<[string | null, string | null]> {
  await page.goto(`${origin}/${query}`, { waitUntil: 'load' });
  return page.evaluate(() => [
    document.documentElement.getAttribute('data-theme'),
    document.documentElement.getAttribute('lang'),
  ]);
}

describe('early boot script', () => {
  it.each([
    // colour scheme of the system, address query, expected theme and language
    ['dark', '', 'dark', 'de'],
    ['light', '', 'light', 'de'],
    ['dark', '?theme=light&lang=en', 'light', 'en'],
    ['light', '?theme=system', 'light', 'de'],
    ['light', '?theme=sepia&lang=fr', 'light', 'de'],
    ['light', '?theme=dark', 'dark', 'de'],
  ] as const)(
    'system %s, query "%s": theme %s, language %s',
    async (scheme, query, theme, lang) => {
      await open();
      await page.evaluate(() => localStorage.clear());
      await page.emulateMedia({ colorScheme: scheme });
      errors.length = 0;
      expect(await open(query)).toEqual([theme, lang]);
      // The preset is stored, so the next visit without a query keeps it.
      expect(await open()).toEqual([theme, lang]);
      expect(errors).toEqual([]);
    },
  );

  it('starts with the defaults when storage refuses every access', async () => {
    await open('?theme=dark&lang=en');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('denied', 'SecurityError');
        },
      });
    });
    errors.length = 0;
    expect(await open()).toEqual(['light', 'de']);
    // A preset in the address still applies to this page.
    expect(await open('?theme=dark&lang=en')).toEqual(['dark', 'en']);
    expect(errors).toEqual([]);
  });
});

describe('service worker', () => {
  it('takes control at once and leaves every request to the network', async () => {
    const own = await browser.newContext();
    try {
      const swPage = await own.newPage();
      await swPage.goto(`${origin}/`, { waitUntil: 'load' });
      const controlled = await swPage.evaluate(async () => {
        const claimed = new Promise<void>((resolve) =>
          navigator.serviceWorker.addEventListener('controllerchange', () => resolve()),
        );
        const registration = await navigator.serviceWorker.register('/sw.js');
        await claimed;
        const worker = registration.active;
        if (worker && worker.state !== 'activated') {
          await new Promise<void>((resolve) =>
            worker.addEventListener('statechange', () => {
              if (worker.state === 'activated') resolve();
            }),
          );
        }
        return {
          state: registration.active?.state,
          controlled: navigator.serviceWorker.controller !== null,
        };
      });
      expect(controlled).toEqual({ state: 'activated', controlled: true });

      // Without a fetch handler every request reaches the server, also for a controlled page.
      requests.length = 0;
      const answered = await swPage.evaluate(async () => (await fetch('/manifest.webmanifest')).ok);
      expect(answered).toBe(true);
      expect(requests).toContain('/manifest.webmanifest');
    } finally {
      await own.close();
    }
  });
});

describe('web manifest', () => {
  it('names three PNG icons of the stated sizes that exist', async () => {
    const manifest = JSON.parse(
      await readFile(join(webDir, 'public/manifest.webmanifest'), 'utf8'),
    );
    expect(manifest).toMatchObject({
      name: 'Orvex Murra',
      short_name: 'Murra',
      lang: 'de',
      start_url: '/',
      scope: '/',
      display: 'standalone',
    });
    const icons = manifest.icons as { src: string; sizes: string; purpose: string }[];
    expect(icons.map((i) => `${i.sizes} ${i.purpose}`)).toEqual([
      '192x192 any',
      '512x512 any',
      '512x512 maskable',
    ]);
    for (const icon of [...icons, { src: '/icons/apple-touch-icon.png', sizes: '180x180' }]) {
      const png = await readFile(join(webDir, 'public', icon.src));
      // Width and height sit in the PNG header's IHDR chunk.
      expect(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`).toBe(icon.sizes);
    }
  });
});
