// The connect dialog in the real app under Xvfb: "This PC" finds the engine, builds the runner
// image with its steps shown, and starts the container, whose stand-in runs the real runner
// program with the key it got through its environment, until the dialog says "Verbunden".
// The engine is the fake `docker` first on PATH; the engines' fixed locations are moved away.
import { mkdirSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, repoRoot, TestCloud, type Account } from '../support/cloud';
import { NODE_22, RUNNER_SCRIPT } from '../support/runner';
import { showSignedIn, withApp, type AppSession } from './harness';

const fakeEngine = join(repoRoot, 'shell/runner/tests/fake-engine.sh');

let cloud: TestCloud;
let ada: Account;

beforeAll(async () => {
  cloud = await TestCloud.start({ port: CLOUD_PORT });
  ada = await cloud.account('ada-desktop-pc@example.org', 'Ada Lovelace');
});
afterAll(async () => {
  await cloud?.dispose();
});

// The build takes about three seconds and prints docker's plain progress; the run starts the
// real runner in the background with the key from its environment and the address from its
// arguments, read from inside the container's point of view.
const BUILD_SCRIPT = [
  'echo "#5 [2/7] RUN apt-get update"',
  'sleep 1.2',
  'echo "#6 [3/7] COPY runner.mjs /app/runner.mjs"',
  'echo "#6 0.1 copying the runner into place"',
  'sleep 1.8',
  '',
].join('\n');

const runScript = (home: string) =>
  [
    `url=$(grep '^MURRA_URL=' "$call.args" | cut -d= -f2- | sed 's/host\\.docker\\.internal/127.0.0.1/')`,
    `mkdir -p "${home}/work"`,
    `MURRA_URL="$url" MURRA_WORK_DIR="${home}/work" setsid "${NODE_22}" "${RUNNER_SCRIPT}" >"${home}/runner.log" 2>&1 </dev/null &`,
    `echo $! >"${home}/runner.pid"`,
    '',
  ].join('\n');

function prepareEngine(home: string): void {
  const bin = join(home, 'bin');
  mkdirSync(bin, { recursive: true });
  symlinkSync(fakeEngine, join(bin, 'docker'));
  symlinkSync('/usr/bin/WebKitWebDriver', join(bin, 'WebKitWebDriver'));
  const state = join(home, 'state', 'docker');
  mkdirSync(state, { recursive: true });
  writeFileSync(join(state, 'version'), '27.1.1\n');
  writeFileSync(join(state, 'build-script'), BUILD_SCRIPT);
  writeFileSync(join(state, 'run-script'), runScript(home));
  const resources = join(home, 'resources', 'runner');
  mkdirSync(resources, { recursive: true });
  writeFileSync(join(resources, 'Dockerfile'), 'FROM node:22-alpine\n');
  writeFileSync(join(resources, 'runner.mjs'), readFileSync(RUNNER_SCRIPT));
}

// PATH holds only the fake engine and the driver: with docker stopped, a podman of the machine
// would otherwise be chosen.
const appEnv = (home: string) => ({
  PATH: join(home, 'bin'),
  ORVEX_MURRA_RESOURCE_DIR: join(home, 'resources'),
  MURRA_TEST_ENGINE_DIR: join(home, 'no-engines'),
});

/** Clicks the first element the XPath finds, as a person would. */
async function click(app: AppSession, xpath: string): Promise<void> {
  await app.waitForPage(
    `document.evaluate(${JSON.stringify(xpath)}, document, null, 9, null).singleNodeValue !== null`,
    20000,
  );
  // A sheet slides in and a button may still be disabled for a frame: try for a few seconds.
  for (let tries = 0; ; tries++) {
    try {
      const element = await app.driver.findElement('xpath', xpath);
      await app.driver.elementClick(Object.values(element)[0] as string);
      return;
    } catch (error) {
      if (tries > 20) throw error;
      await new Promise((r) => setTimeout(r, 250));
    }
  }
}

/** From the sidebar to the computers screen, and its connect button once the screen shows. */
async function openDialog(app: AppSession): Promise<void> {
  await click(app, `//a[@href='/computers']`);
  await app.waitForPage(`document.querySelector('h1')?.textContent === 'Rechner'`, 15000);
  await click(app, `//header//button[normalize-space()='Rechner verbinden']`);
  await app.waitForPage(`document.querySelector('#pc-name') !== null`, 15000);
}

const dialogText = (app: AppSession) =>
  app.execute<string>(`return document.querySelector('[role="dialog"]')?.textContent ?? ''`);

function stopRunner(pid: number): void {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // Already gone.
  }
}

describe('connecting this PC in the app', () => {
  it('builds with its steps shown, starts the runner with the key and ends "Verbunden"', async () => {
    let runnerPid = 0;
    try {
      await withApp(
        async (app) => {
          await showSignedIn(app, ada);
          await openDialog(app);
          const field = await app.driver.findElement('css selector', '#pc-name');
          await app.driver.elementSendKeys(Object.values(field)[0] as string, 'Dieser Laptop');
          await click(app, `//button[normalize-space()='Weiter']`);
          await app.waitForPage(
            `document.querySelector('[role="dialog"]')?.textContent.includes('Docker 27.1.1 läuft')`,
            20000,
          );
          expect(
            await app.execute<string | null>(
              `return document.querySelector('[role="radio"][aria-checked="true"]')?.textContent`,
            ),
          ).toBe('Dieser PC');

          await click(app, `//button[normalize-space()='Auf diesem PC einrichten']`);
          // The step shows at once; the latest line follows within the 200 ms flush.
          const during = await app.waitForPage<string>(
            `(() => { const t = document.querySelector('[role="dialog"]').textContent;
              const line = document.querySelector('.pc-step__line')?.textContent ?? '';
              return t.includes('Schritt 3 von 7') && line.startsWith('#6 ') ? t : null; })()`,
            20000,
          );
          expect(during).toContain('Du kannst dieses Fenster schließen, es läuft weiter.');

          await app.waitForPage(
            `[...document.querySelectorAll('[role="dialog"] .pc-step__title')].some((e) => e.textContent === 'Verbunden')`,
            30000,
          );
          runnerPid = Number(readFileSync(join(app.home, 'runner.pid'), 'utf8'));
          const text = await dialogText(app);
          expect(text).toContain('Gebaut und gestartet. Er startet mit dem PC von selbst.');
          expect(text).toContain('Fertig');

          // The key went to the engine tool through its environment only.
          const calls = join(app.home, 'state/docker/calls');
          const files = readdirSync(calls);
          const args = files
            .filter((f) => f.endsWith('.args'))
            .map((f) => readFileSync(join(calls, f), 'utf8'));
          const run = args.find((a) => a.startsWith('run\n')) ?? '';
          expect(run).toContain(`MURRA_URL=http://host.docker.internal:${CLOUD_PORT}`);
          expect(args.join('')).not.toMatch(/mrr_/);
          const envs = files
            .filter((f) => f.endsWith('.env'))
            .map((f) => readFileSync(join(calls, f), 'utf8'));
          expect(envs.some((e) => /^TOKEN=mrr_/m.test(e))).toBe(true);

          // The computers screen knows the container as one of this PC.
          await click(app, `//button[normalize-space()='Fertig']`);
          await app.waitForPage(
            `document.querySelector('.pc-row__detail')?.textContent.startsWith('auf diesem PC')`,
            15000,
          );
        },
        { prepareHome: prepareEngine, env: appEnv },
      );
    } finally {
      if (runnerPid) stopRunner(runnerPid);
    }
  });

  it('shows why the engine did not start, a failed build with its output, and a set-up that ends in a toast', async () => {
    // Stopped: no version answers, and DOCKER_HOST names a socket nobody listens on.
    const stoppedEngine = (home: string) => {
      prepareEngine(home);
      const state = join(home, 'state', 'docker');
      rmSync(join(state, 'version'));
      rmSync(join(state, 'run-script'));
      const failing = Array.from({ length: 14 }, (_, i) => `echo "#7 0.${i} output line ${i + 1}"`);
      writeFileSync(join(state, 'build-script'), [...failing, 'exit 1', ''].join('\n'));
    };
    await withApp(
      async (app) => {
        const state = join(app.home, 'state', 'docker');
        await showSignedIn(app, ada);
        await openDialog(app);
        const field = await app.driver.findElement('css selector', '#pc-name');
        await app.driver.elementSendKeys(Object.values(field)[0] as string, 'Zweiter');
        await click(app, `//button[normalize-space()='Weiter']`);
        await app
          .waitForPage(
            `document.querySelector('[role="dialog"]')?.textContent.includes('Docker ist nicht gestartet')`,
            20000,
          )
          .catch(async (e) => {
            throw new Error(`${String(e)}; DIALOG: ${await dialogText(app)}`);
          });
        await click(app, `//button[normalize-space()='Docker starten']`);
        await app.waitForPage(
          `document.querySelector('[role="dialog"] .pc-output') !== null`,
          20000,
        );
        expect(await dialogText(app)).toContain(
          'Docker hat den Runner nicht gestartet. Die Ausgabe unten nennt den Grund.',
        );
        expect(
          await app.execute<string>(
            `return document.querySelector('[role="dialog"] .pc-output summary').textContent`,
          ),
        ).toBe('Ausgabe von Docker');
        expect(
          await app.execute<string>(
            `return document.querySelector('[role="dialog"] .pc-output__text').textContent`,
          ),
        ).toContain('administrator rights');

        // The person starts the engine themselves; the poller notices and the failure goes.
        writeFileSync(join(state, 'version'), '27.1.1\n');
        await app.waitForPage(
          `document.querySelector('[role="dialog"]')?.textContent.includes('Docker 27.1.1 läuft')`,
          15000,
        );
        expect(await dialogText(app)).not.toContain('Die Ausgabe unten nennt den Grund.');

        await click(app, `//button[normalize-space()='Auf diesem PC einrichten']`);
        // The failed build: the button offers another try, and the disclosure the output.
        await app.waitForPage(
          `[...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent === 'Erneut versuchen')`,
          20000,
        );
        const output = await app.execute<string>(
          `return document.querySelector('[role="dialog"] .pc-output__text').textContent`,
        );
        const lines = output.trim().split('\n');
        expect(lines.length).toBeLessThanOrEqual(12);
        expect(lines.at(-1)).toContain('output line 14');
        expect(output).not.toContain('output line 1\n');
        expect(await dialogText(app)).toContain('Docker konnte den Runner nicht bauen');

        // Tried again with a good build that waits for the test, and left in the background: a
        // toast ends it. The build ends only once the dialog is gone; a build that ended while the
        // dialog was still open would rightly show its outcome there instead of a toast.
        const release = join(state, 'release-build');
        writeFileSync(
          join(state, 'build-script'),
          `echo "#5 [1/7] FROM base"\nwhile [ ! -e '${release}' ]; do sleep 0.2; done\n`,
        );
        await click(app, `//button[normalize-space()='Erneut versuchen']`);
        await app.waitForPage(
          `document.querySelector('[role="dialog"]')?.textContent.includes('Baut den Runner')`,
          15000,
        );
        await click(app, `//button[normalize-space()='Im Hintergrund weiter']`);
        await app.waitForPage(`document.querySelector('[role="dialog"]') === null`, 5000);
        writeFileSync(release, '');
        await app
          .waitForPage(
            `document.body.textContent.includes('Der Runner von „Zweiter“ läuft auf diesem PC.')`,
            30000,
          )
          .catch(async (e) => {
            const toast = await app.execute<string>(
              `return document.querySelector('[role="status"], .m-toast')?.textContent ?? ''`,
            );
            throw new Error(
              `${String(e)}; calls: ${readdirSync(join(state, 'calls')).length}; toast: ${toast}`,
            );
          });
      },
      {
        prepareHome: stoppedEngine,
        env: (home) => ({ ...appEnv(home), DOCKER_HOST: `unix://${home}/missing.sock` }),
      },
    );
  });

  it('knows a container of this PC: "Start here" resumes it, removal removes it after the service', async () => {
    const made = await cloud.call<{ computer: { id: string } }>(ada, 'POST', '/api/computers', {
      name: 'Hiesiger',
    });
    const id = made.body.computer.id;
    const withContainer = (home: string) => {
      prepareEngine(home);
      mkdirSync(join(home, 'state/docker/containers'), { recursive: true });
      writeFileSync(join(home, 'state/docker/containers', `murra-runner-${id}`), 'exited\n');
    };
    await withApp(
      async (app) => {
        const calls = () => {
          const dir = join(app.home, 'state/docker/calls');
          return readdirSync(dir)
            .filter((f) => f.endsWith('.args'))
            .sort()
            .map((f) => readFileSync(join(dir, f), 'utf8').trim().split('\n').join(' '));
        };
        await showSignedIn(app, ada);
        await click(app, `//a[@href='/computers']`);
        const row = `//div[contains(@class, 'pc-row-item')][.//span[normalize-space()='Hiesiger']]`;
        await app.waitForPage(
          `document.evaluate(${JSON.stringify(`${row}//*[starts-with(normalize-space(), 'auf diesem PC')]`)}, document, null, 9, null).singleNodeValue !== null`,
          20000,
        );
        await click(app, `${row}//button[normalize-space()='Hier starten']`);
        await waitForCall(() => calls(), `start murra-runner-${id}`);

        await click(app, `${row}//button[@aria-label='Mehr zu Hiesiger']`);
        await click(app, `//button[@role='menuitem'][normalize-space()='Entfernen']`);
        await click(app, `//button[normalize-space()='Rechner entfernen']`);
        await waitForCall(() => calls(), `rm -f murra-runner-${id}`);
        const boot = await cloud.call<{ computers: { id: string }[] }>(
          ada,
          'GET',
          '/api/bootstrap',
        );
        expect(boot.body.computers.map((c) => c.id)).not.toContain(id);
      },
      { prepareHome: withContainer, env: appEnv },
    );
  });
});

async function waitForCall(read: () => string[], wanted: string): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (read().includes(wanted)) return;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`the engine never got "${wanted}"; it got: ${read().join(' | ')}`);
}
