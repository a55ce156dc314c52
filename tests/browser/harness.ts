// Chromium (Debian's, driven by playwright-core) with a fresh profile per test, the local
// cloud as a real process on this test process's port (CLOUD_PORT) serving the browser build,
// and a plain static server for the front end when the page must load while the cloud is down.
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer, request, type Server } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { CLOUD_PORT, CLOUD_URL, repoRoot, TestCloud } from '../support/cloud';

export { repoRoot } from '../support/cloud';

/**
 * The front end as the suites serve it, built by build-front-end.ts: the browser build, in a
 * folder of this clone (node_modules may be shared between clones).
 */
export const webDist = join(repoRoot, 'web', 'dist-e2e');

const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** A headless Chromium without a persistent profile; `args` are further command-line switches. */
export function launchChromium(args: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [...CHROMIUM_FLAGS, ...args],
  });
}

export interface BrowserSession {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

/** A new Chromium with its own empty profile; `args` are further command-line switches. */
export async function openBrowser(args: string[] = []): Promise<BrowserSession> {
  const profile = mkdtempSync(join(tmpdir(), 'murra-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [...CHROMIUM_FLAGS, ...args],
    viewport: { width: 1280, height: 860 },
    locale: 'de-DE',
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * The local cloud with test control on CLOUD_PORT, serving the front end built for the suites
 * (or `webDir`). The port is this process's own, so `make run` on 8787 or another clone's
 * tests never meet it; should it be taken all the same, the start fails at once rather than
 * letting a suite talk to a cloud it did not seed.
 */
export function startCloud(
  options: { allowOrigins?: string[]; args?: string[]; webDir?: string } = {},
): Promise<TestCloud> {
  // Suites that drive the desktop app need no front end from the cloud.
  const builtForSuites = existsSync(join(webDist, 'index.html')) ? webDist : undefined;
  return TestCloud.start({
    port: CLOUD_PORT,
    webDir: options.webDir ?? builtForSuites,
    allowOrigins: options.allowOrigins,
    args: options.args,
  });
}

/**
 * From the app's start page in `page`, walks a new person through the cloud's sign-in pages:
 * a new address, its account created (which continues the sign-in), the mailed code, up to
 * the consent question.
 */
export async function signUpToConsent(
  page: Page,
  cloud: TestCloud,
  email: string,
  name: string,
): Promise<void> {
  await page.getByRole('button', { name: 'Mit Orvex anmelden' }).click();
  await page.waitForURL(/\/auth\/login\?login=/);
  await page.getByLabel('E-Mail-Adresse').fill(email);
  await page.getByRole('button', { name: 'Code senden' }).click();
  await page.getByRole('link', { name: 'Konto erstellen' }).click();
  await page.getByLabel('Name').fill(name);
  await page.getByRole('button', { name: 'Konto erstellen' }).click();
  await page.getByLabel('Code aus der E-Mail').waitFor();
  const { code } = await cloud.mail(email);
  if (!code || !/^\d{8}$/.test(code)) throw new Error(`no eight-digit code mailed: ${code}`);
  await page.getByLabel('Code aus der E-Mail').fill(code);
  await page.getByRole('button', { name: 'Weiter' }).click();
  await page.getByRole('button', { name: 'Erlauben' }).waitFor();
}

/** Stores a session token for the page's origin before any page script runs. */
export async function presetSession(context: BrowserContext, token: string): Promise<void> {
  await context.addInitScript((value) => {
    if (!sessionStorage.getItem('murra.test.preset')) {
      localStorage.setItem('murra.session', value);
      sessionStorage.setItem('murra.test.preset', '1');
    }
  }, token);
}

const pageFrameDrawn = (page: Page) => page.locator('.m-page').first().waitFor({ timeout: 30000 });

/** How a signed-in page opens: its colour theme and its viewport, when not the defaults. */
export interface SignedInOptions {
  readonly theme?: 'light' | 'dark';
  readonly viewport?: { width: number; height: number };
  /** Runs in the page before any page script, on every load. */
  readonly initScript?: () => void;
  /** What shows that the page is ready; by default its page frame is drawn. */
  readonly ready?: (page: Page) => Promise<unknown>;
}

/**
 * A new Chromium signed in as `who`, in `who`'s workspace (one it moves to later stays chosen
 * across reloads), showing `path` of the cloud's front end once it is ready. The session joins
 * `sessions`, for the suite to close.
 */
export async function openSignedIn(
  sessions: BrowserSession[],
  who: { token: string; workspaceId: string },
  path: string,
  options: SignedInOptions = {},
): Promise<Page> {
  const session = await openBrowser();
  sessions.push(session);
  await presetSession(session.context, who.token);
  await session.context.addInitScript(
    ([workspaceId, theme]) => {
      if (!localStorage.getItem('murra.workspace'))
        localStorage.setItem('murra.workspace', workspaceId);
      if (theme) localStorage.setItem('murra.theme', theme);
    },
    [who.workspaceId, options.theme ?? null] as const,
  );
  if (options.initScript) await session.context.addInitScript(options.initScript);
  if (options.viewport) await session.page.setViewportSize(options.viewport);
  await session.page.goto(CLOUD_URL + path);
  await (options.ready ?? pageFrameDrawn)(session.page);
  return session.page;
}

/**
 * Waits until the chat's last text row shows a part of `reply` but not yet all of it: the
 * streamed answer is painted as it arrives, not only once complete.
 */
export function partOfReplyShows(page: Page, reply: string, timeout = 20000): Promise<unknown> {
  return page.waitForFunction(
    (full) => {
      const rows = [...document.querySelectorAll('.ch-row .ch-text')];
      const last = rows[rows.length - 1]?.textContent ?? '';
      return last.length > 0 && last.length < full.length && full.startsWith(last);
    },
    reply,
    { timeout, polling: 20 },
  );
}

/** Waits until nothing listens on `port` of the loopback any more, for up to `waitMs`. */
export async function portFree(port: number, waitMs: number): Promise<void> {
  const deadline = Date.now() + waitMs;
  for (;;) {
    const free = await new Promise<boolean>((done) => {
      const probe = createTcpServer();
      probe.once('error', () => done(false));
      probe.listen(port, '127.0.0.1', () => probe.close(() => done(true)));
    });
    if (free) return;
    if (Date.now() > deadline) throw new Error(`port ${port} stays in use`);
    await new Promise((r) => setTimeout(r, 1000));
  }
}

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

// Requests the static server hands to the cloud: the page's service calls (the browser build
// talks to the origin that served it). "/auth/done" is the front end's own page.
function forCloud(path: string): boolean {
  return (
    path.startsWith('/api/') ||
    path.startsWith('/dev/') ||
    (path.startsWith('/auth/') && path !== '/auth/done')
  );
}

/**
 * Serves the built front end on its own origin (port 0: a free one), with the start page for
 * unknown paths; service calls go on to the cloud at `cloudUrl` (default CLOUD_URL), and
 * while it is down their connection closes, as an unreachable service's would.
 */
export async function serveFrontEnd(
  port: number,
  cloudUrl: string = CLOUD_URL,
): Promise<{ url: string; close(): Promise<void> }> {
  const cloud = new URL(cloudUrl);
  const server: Server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    if (forCloud(path)) {
      const upstream = request(
        {
          host: cloud.hostname,
          port: cloud.port,
          method: req.method,
          path: req.url,
          headers: { ...req.headers, host: cloud.host },
        },
        (answer) => {
          res.writeHead(answer.statusCode ?? 502, answer.headers);
          answer.pipe(res);
        },
      );
      upstream.on('error', () => res.destroy());
      req.pipe(upstream);
      return;
    }
    let file = resolve(webDist, `.${path}`);
    if (!file.startsWith(webDist) || !existsSync(file) || statSync(file).isDirectory()) {
      file = join(webDist, 'index.html');
    }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  const bound = await new Promise<number>((done) =>
    server.listen(port, '127.0.0.1', () => {
      const address = server.address();
      done(typeof address === 'object' && address ? address.port : port);
    }),
  );
  return {
    url: `http://127.0.0.1:${bound}`,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
