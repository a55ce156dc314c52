// Drives the real desktop binary: a private X server (Xvfb), WebKitWebDriver, and one W3C
// WebDriver session per `withApp` call. The program comes from the build folder named by
// the environment variable BUILD_DIR (default "build"): <BUILD_DIR>/shell/orvex-murra.
// The app talks to CLOUD_URL (this test process's port) through its test-only service switch
// (MURRA_TEST_SERVICE_URL, honoured by a build with test hooks under --automation).
import { spawn, type ChildProcess } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  rmSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import WebDriver, { type Client } from 'webdriver';
import { CLOUD_URL } from '../support/cloud';

const repoRoot = resolve(new URL('../..', import.meta.url).pathname);

/** The app binary under test. */
export function appBinary(): string {
  const buildDir = process.env.BUILD_DIR ?? 'build';
  return resolve(repoRoot, buildDir, 'shell', 'orvex-murra');
}

/** A free TCP port on the loopback interface. */
export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

function stopProcess(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      done();
    });
    child.kill('SIGTERM');
  });
}

let xServer: { process: ChildProcess; display: string } | undefined;

/** Starts (once per test process) a private X server and answers its DISPLAY value. */
export async function display(): Promise<string> {
  if (xServer && xServer.process.exitCode === null) return xServer.display;
  const child = spawn(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  const number = await new Promise<string>((done, fail) => {
    let text = '';
    let errors = '';
    child.stderr?.on('data', (chunk: Buffer) => (errors += chunk.toString()));
    const pipe = child.stdio[3] as NodeJS.ReadableStream | null;
    pipe?.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) done(text.trim());
    });
    child.once('exit', (code) => fail(new Error(`Xvfb ended (${code}): ${errors}`)));
    child.once('error', fail);
  });
  xServer = { process: child, display: `:${number}` };
  process.once('exit', () => child.kill('SIGKILL'));
  return xServer.display;
}

/** Ends this test file's X server (run after each file by setup.ts). */
export async function stopDisplay(): Promise<void> {
  const running = xServer;
  xServer = undefined;
  await stopProcess(running?.process);
}

/** Running copies of `binary` whose HOME is `home`. */
function appProcessesIn(binary: string, home: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== binary) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0').includes(`HOME=${home}`))
        found.push(Number(entry));
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return found;
}

/**
 * Ends an app the driver left running (closing a session under load can miss it): it would
 * keep its web process busy for the rest of the run.
 */
async function endLeftoverApps(binary: string, home: string): Promise<void> {
  const signal = (pids: number[], name: NodeJS.Signals) =>
    pids.forEach((pid) => {
      try {
        process.kill(pid, name);
      } catch {
        // already ended
      }
    });
  signal(appProcessesIn(binary, home), 'SIGTERM');
  const deadline = Date.now() + 3000;
  while (appProcessesIn(binary, home).length > 0 && Date.now() < deadline)
    await new Promise((r) => setTimeout(r, 100));
  signal(appProcessesIn(binary, home), 'SIGKILL');
}

/** Waits until `probe` answers a truthy value, and answers it. */
export async function waitFor<T>(
  probe: () => Promise<T> | T,
  { timeout = 15000, interval = 100, what = 'condition' } = {},
): Promise<NonNullable<T>> {
  const deadline = Date.now() + timeout;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value as NonNullable<T>;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ''}`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

/** A value that can travel into the page as a script argument. */
export type ScriptArg = string | number | boolean | object | null | undefined;

export interface AppSession {
  /** The raw W3C WebDriver client (navigate, elements, screenshots…). */
  driver: Client;
  /** The temporary HOME of this run; the app's data and cache live below it. */
  home: string;
  /** Runs a function body in the page and answers its (JSON) result. */
  execute<T>(body: string, ...args: ScriptArg[]): Promise<T>;
  /**
   * Runs an async function body in the page (it may `await`) and answers its result;
   * a thrown value comes back as `{ __error: value }`.
   */
  executeAsync<T>(body: string, ...args: ScriptArg[]): Promise<T>;
  /** Waits until a page expression is truthy and answers its value. */
  waitForPage<T>(expression: string, timeout?: number): Promise<NonNullable<T>>;
  /** The page's current address. */
  url(): Promise<string>;
}

/**
 * Signs the app's page in as `account` (a session from the cloud's test control), reloads it
 * and waits until the workspace frame is shown.
 */
export async function showSignedIn(
  app: AppSession,
  account: { token: string; workspaceId: string },
): Promise<void> {
  await app.execute(
    `localStorage.setItem('murra.session', args[0]); localStorage.setItem('murra.workspace', args[1]);`,
    account.token,
    account.workspaceId,
  );
  await app.execute('location.reload();');
  await app.waitForPage(`document.querySelector('.mf-sidebar') !== null`, 30000);
}

export interface AppOptions {
  /** The program to run instead of the build folder's (e.g. an installed copy). */
  binary?: string;
  /**
   * Extra environment for the app (and its driver); a function receives the temporary HOME.
   * MURRA_TEST_SERVICE_URL (default CLOUD_URL) is the service address the app talks to.
   */
  env?: Record<string, string> | ((home: string) => Record<string, string>);
  /** Run in this HOME (kept afterwards) instead of a fresh temporary one, e.g. to restart. */
  home?: string;
  /** Prepare the temporary HOME before the app starts (e.g. a default browser). */
  prepareHome?: (home: string) => void;
}

/**
 * Starts the real app under WebDriver with a fresh HOME, waits for its start page, runs
 * `fn`, and always ends the session, the driver and the app.
 */
export async function withApp<T>(
  fn: (app: AppSession) => Promise<T>,
  options: AppOptions = {},
): Promise<T> {
  const binary = options.binary ?? appBinary();
  if (!existsSync(binary)) throw new Error(`${binary} is missing; build the shell first`);
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'murra-desktop-'));
  for (const dir of ['.config', '.cache', '.local/share'])
    mkdirSync(join(home, dir), { recursive: true });
  options.prepareHome?.(home);

  const port = await freePort();
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: await display(),
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_RUNTIME_DIR: home,
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    MURRA_TEST_SERVICE_URL: CLOUD_URL,
    ...(typeof options.env === 'function' ? options.env(home) : options.env),
  };
  delete env.WAYLAND_DISPLAY;
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driverProcess.stderr?.on('data', (chunk: Buffer) => (driverLog += chunk.toString()));

  let driver: Client | undefined;
  try {
    await waitFor(() => fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok), {
      timeout: 20000,
      interval: 100,
      what: 'WebKitWebDriver to listen',
    });
    driver = await waitFor(
      () =>
        WebDriver.newSession({
          hostname: '127.0.0.1',
          port,
          logLevel: 'silent',
          connectionRetryCount: 0,
          capabilities: {
            'webkitgtk:browserOptions': { binary, args: ['--automation'] },
            'wdio:enforceWebDriverClassic': true,
          } as WebdriverIO.Capabilities,
        }),
      { timeout: 90000, interval: 250, what: 'a WebDriver session' },
    );
    const client = driver;
    const session: AppSession = {
      driver: client,
      home,
      execute: <R>(body: string, ...args: ScriptArg[]) =>
        client.executeScript(
          `const args = Array.prototype.slice.call(arguments);\n${body}`,
          args,
        ) as Promise<R>,
      executeAsync: <R>(body: string, ...args: ScriptArg[]) =>
        client.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           const args = Array.prototype.slice.call(arguments, 0, -1);
           (async (...args) => { ${body} })(...args).then(
             (value) => done(value === undefined ? null : value),
             (error) => done({ __error: error instanceof Error ? String(error) : error }));`,
          args,
        ) as Promise<R>,
      waitForPage: <R>(expression: string, timeout = 15000) =>
        waitFor(() => client.executeScript(`return (${expression});`, []) as Promise<R>, {
          timeout,
          what: expression,
        }),
      url: () => client.getUrl(),
    };
    await session.waitForPage('document.readyState === "complete"', 60000);
    return await fn(session);
  } catch (error) {
    if (driverLog)
      (error as Error).message += `\n--- WebKitWebDriver ---\n${driverLog.slice(-2000)}`;
    throw error;
  } finally {
    if (driver) await driver.deleteSession().catch(() => undefined);
    await stopProcess(driverProcess);
    await endLeftoverApps(realpathSync(binary), home);
    if (!options.home) removeTemporaryHome(home);
  }
}

/** Removes a temporary home; the app's helper processes may still be writing their caches for a
 * moment, and a leftover temporary folder is harmless, so this never fails a test. */
export function removeTemporaryHome(home: string): void {
  try {
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch {
    // Left for the system's temporary-file cleanup.
  }
}
