// The update path end to end with the real programs: the app installed per user at its own
// version (A) talks to a real cloud whose releases folder holds the next version (B), made by
// the release step from the build's test program of that version. The app offers B in its
// banner 15 s after its frame shows; "Jetzt installieren" downloads, verifies, installs and
// restarts it into B, and `current` then names B. A release signed with a key the app does
// not trust is refused with the banner's failure text and leaves the installation alone.
// The app trusts the test's key through its test-only switch (MURRA_TEST_UPDATE_PUBLIC_KEY).
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  realpathSync,
  rmSync,
  symlinkSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, TestCloud, type Account } from '../support/cloud';
import { builtVersions, packRelease, signingKey, type SigningKey } from '../support/releases';
import {
  appBinary,
  removeTemporaryHome,
  showSignedIn,
  waitFor,
  withApp,
  type AppSession,
} from './harness';

const versions = builtVersions();
const nextProgram = resolve(appBinary(), '..', 'orvex-murra-next');

let scratch: string;
let releasesDir: string;
let trusted: SigningKey;
let untrusted: SigningKey;
let cloud: TestCloud;
let ada: Account;

beforeAll(async () => {
  if (!existsSync(nextProgram)) throw new Error(`${nextProgram} is missing; build the shell first`);
  scratch = mkdtempSync(join(tmpdir(), 'murra-releases-e2e-'));
  releasesDir = join(scratch, 'releases');
  trusted = signingKey(scratch, 'trusted');
  untrusted = signingKey(scratch, 'untrusted');
  cloud = await TestCloud.start({ port: CLOUD_PORT, args: ['--releases-dir', releasesDir] });
  ada = await cloud.account('ada-releases@example.org', 'Ada Lovelace');
});
afterAll(async () => {
  await cloud?.dispose();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

/** The releases folder holds B alone, signed with `key`. */
function offerNext(key: SigningKey): void {
  rmSync(releasesDir, { recursive: true, force: true });
  packRelease({
    version: versions.next,
    program: nextProgram,
    releasesDir,
    key,
    notes: 'Schnellere Chats für alle.',
  });
}

interface Installation {
  root: string;
  home: string;
  /** What the person starts: <root>/current/bin/orvex-murra. */
  program: string;
}

/** root/versions/A/bin/orvex-murra (the build's program) and root/current naming it. */
function installPerUser(): Installation {
  const root = mkdtempSync(join(scratch, 'install-'));
  const bin = join(root, 'versions', versions.program, 'bin');
  mkdirSync(bin, { recursive: true });
  copyFileSync(appBinary(), join(bin, 'orvex-murra'));
  chmodSync(join(bin, 'orvex-murra'), 0o755);
  symlinkSync(join('versions', versions.program), join(root, 'current'));
  const home = mkdtempSync(join(tmpdir(), 'murra-desktop-'));
  return { root, home, program: join(root, 'current', 'bin', 'orvex-murra') };
}

/** The app processes of this installation's HOME, with the program each runs. */
function appProcesses(install: Installation): { pid: number; program: string }[] {
  const found: { pid: number; program: string }[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const program = readlinkSync(`/proc/${entry}/exe`);
      if (!program.startsWith(`${install.root}/`)) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0');
      if (environment.includes(`HOME=${install.home}`)) found.push({ pid: Number(entry), program });
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

const programOf = (install: Installation, version: string) =>
  join(install.root, 'versions', version, 'bin', 'orvex-murra');

const bannerText = `(document.querySelector('.mf-banners') || {}).textContent || ''`;

async function offeredAndInstalled(app: AppSession): Promise<void> {
  await showSignedIn(app, ada);
  // The first check comes 15 s after the frame shows; a loaded machine may take longer.
  await app.waitForPage(`${bannerText}.includes('Version ${versions.next} ist bereit.')`, 90000);
  expect(await app.execute<string>(`return ${bannerText};`)).toContain(
    'Schnellere Chats für alle.',
  );
  await app.execute(
    `[...document.querySelectorAll('.mf-banner button')].find((b) => b.textContent === 'Jetzt installieren').click();`,
  );
}

function withInstalledApp<T>(install: Installation, fn: (app: AppSession) => Promise<T>) {
  return withApp(fn, {
    binary: install.program,
    home: install.home,
    env: { MURRA_TEST_UPDATE_PUBLIC_KEY: trusted.publicBase64 },
  });
}

describe('releases from the cloud', () => {
  it('refuses a release signed with another key and keeps the installation', async () => {
    offerNext(untrusted);
    const install = installPerUser();
    try {
      await withInstalledApp(install, async (app) => {
        await offeredAndInstalled(app);
        await app.waitForPage(
          `${bannerText}.includes('Version ${versions.next} ließ sich nicht installieren.')`,
          120000,
        );
        expect(readlinkSync(join(install.root, 'current'))).toBe(
          join('versions', versions.program),
        );
        expect(readdirSync(join(install.root, 'versions'))).toEqual([versions.program]);
        expect(appProcesses(install).map((p) => p.program)).toEqual([
          programOf(install, versions.program),
        ]);
      });
    } finally {
      removeTemporaryHome(install.home);
    }
  });

  it('offers the next version, installs it and restarts into it', async () => {
    offerNext(trusted);
    const install = installPerUser();
    try {
      await withInstalledApp(install, async (app) => {
        const [running] = appProcesses(install);
        expect(running.program).toBe(programOf(install, versions.program));
        await offeredAndInstalled(app);

        // The same process now runs the installed program, which clears the replaced version.
        await waitFor(
          () => realpathSync(`/proc/${running.pid}/exe`) === programOf(install, versions.next),
          { timeout: 180000, interval: 250, what: `the app to restart into ${versions.next}` },
        );
        expect(readlinkSync(join(install.root, 'current'))).toBe(join('versions', versions.next));
        await waitFor(() => readdirSync(join(install.root, 'versions')).join() === versions.next, {
          timeout: 60000,
          what: `version ${versions.program} to be removed by the new one`,
        });
        const entry = readFileSync(
          join(install.home, '.local/share/applications/de.orvex.murra.desktop'),
          'utf8',
        );
        expect(entry).toContain(`Exec="${install.program}"`);
      });

      // Started again as a person would, the app is the new version, still signed in, and
      // finds nothing newer.
      await withInstalledApp(install, async (app) => {
        expect(app.driver.capabilities.browserVersion).toBe(versions.next);
        await app.waitForPage(`document.querySelector('.mf-sidebar') !== null`, 60000);
        const check = await app.executeAsync<{ ok?: unknown }>(
          `return { ok: await window.__MURRA__.invoke('update_check', {}) };`,
        );
        expect(check).toEqual({ ok: null });
      });
    } finally {
      removeTemporaryHome(install.home);
    }
  });
});
