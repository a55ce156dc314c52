// The two Debian packages as a person installs them: their contents and declared dependencies,
// lintian, the systemd unit, the service started by hand from its unit as a user of its own,
// and the installed app under Xvfb against it, ignoring the test-only switches.
// The machine has no systemd running, so the packages are unpacked into a scratch root.
import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import {
  chmodSync,
  chownSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freePort, showSignedIn, waitFor, withApp } from '../desktop/harness';
import { forwardService } from '../desktop/service';

const repoRoot = resolve(new URL('../..', import.meta.url).pathname);
const dist = join(repoRoot, 'dist');
const version = /project\(orvex_murra VERSION ([0-9.]+)/.exec(
  readFileSync(join(repoRoot, 'CMakeLists.txt'), 'utf8'),
)![1];
const arch = execFileSync('dpkg', ['--print-architecture'], { encoding: 'utf8' }).trim();
const debOf = (name: string) => join(dist, `${name}_${version}_${arch}.deb`);
const fakeEngine = join(repoRoot, 'shell/runner/tests/fake-engine.sh');
// A user id no account on this machine has: the service's throw-away system user.
const SERVICE_UID = 64917;

let root: string;

beforeAll(() => {
  for (const name of ['orvex-murra', 'murra-cloud'])
    if (!existsSync(debOf(name))) throw new Error(`${debOf(name)} is missing; run make package`);
  root = mkdtempSync(join(tmpdir(), 'murra-packages-'));
  // Readable for the service's own user, as / is.
  chmodSync(root, 0o755);
  for (const name of ['orvex-murra', 'murra-cloud'])
    execFileSync('dpkg-deb', ['-x', debOf(name), root]);
});
afterAll(() => {
  if (root) rmSync(root, { recursive: true, force: true });
});

const field = (name: string, key: string) =>
  execFileSync('dpkg-deb', ['-f', debOf(name), key], { encoding: 'utf8' }).trim();
const contents = (name: string) =>
  execFileSync('dpkg-deb', ['-c', debOf(name)], { encoding: 'utf8' })
    .split('\n')
    .filter(Boolean)
    .map((line) => line.split(/\s+/).slice(5).join(' ').replace(/^\.\//, '/'));
const controlFile = (name: string, file: string) =>
  execFileSync(
    'sh',
    ['-c', `dpkg-deb --ctrl-tarfile "$1" | tar -xO "./$2"`, '-', debOf(name), file],
    {
      encoding: 'utf8',
    },
  );

/** A PNG file's width and height (from its header chunk). */
function pngSize(path: string): [number, number] {
  const data = readFileSync(path);
  return [data.readUInt32BE(16), data.readUInt32BE(20)];
}

/** The unit's ExecStart= line, split into words as systemd does with $VAR given as `env`. */
function execStart(unit: string, env: Record<string, string>): string[] {
  const line = /^ExecStart=(.*)$/m.exec(unit)![1];
  return line
    .split(/\s+/)
    .flatMap((word) => {
      const variable = /^\$([A-Z_]+)$/.exec(word);
      return variable ? (env[variable[1]] ?? '').split(/\s+/) : [word];
    })
    .filter(Boolean);
}

/** KEY=value lines of an environment file (comments and blank lines left out). */
function environmentFile(text: string): Record<string, string> {
  const values: Record<string, string> = {};
  for (const line of text.split('\n')) {
    const match = /^([A-Z_]+)=(.*)$/.exec(line.trim());
    if (match) values[match[1]] = match[2].replace(/^"(.*)"$/, '$1');
  }
  return values;
}

describe('the Debian packages', () => {
  it('hold the programs and their files, and depend on the libraries they link', () => {
    const app = contents('orvex-murra');
    for (const path of [
      '/usr/bin/orvex-murra',
      '/usr/share/orvex-murra/runner/Dockerfile',
      '/usr/share/orvex-murra/runner/runner.mjs',
      '/usr/share/applications/de.orvex.murra.desktop',
      '/usr/share/metainfo/de.orvex.murra.metainfo.xml',
      '/usr/share/icons/hicolor/scalable/apps/de.orvex.murra.svg',
      '/usr/share/doc/orvex-murra/copyright',
    ])
      expect(app, path).toContain(path);
    for (const size of [16, 24, 32, 48, 64, 128, 256, 512]) {
      const icon = join(root, `usr/share/icons/hicolor/${size}x${size}/apps/de.orvex.murra.png`);
      expect(pngSize(icon), icon).toEqual([size, size]);
    }
    const entry = readFileSync(join(root, 'usr/share/applications/de.orvex.murra.desktop'), 'utf8');
    expect(entry).toMatch(/^Exec=orvex-murra$/m);
    expect(entry).toMatch(/^Icon=de\.orvex\.murra$/m);
    const metainfo = readFileSync(
      join(root, 'usr/share/metainfo/de.orvex.murra.metainfo.xml'),
      'utf8',
    );
    expect(metainfo).toContain('<launchable type="desktop-id">de.orvex.murra.desktop</launchable>');
    expect(metainfo).toContain(`<release version="${version}"`);

    const cloud = contents('murra-cloud');
    for (const path of [
      '/usr/bin/murra-cloud',
      '/usr/share/murra-cloud/web/index.html',
      '/usr/lib/systemd/system/murra-cloud.service',
      '/etc/murra-cloud/murra-cloud.env',
      '/usr/share/doc/murra-cloud/copyright',
    ])
      expect(cloud, path).toContain(path);
    expect(controlFile('murra-cloud', 'conffiles').trim()).toBe('/etc/murra-cloud/murra-cloud.env');
    expect(controlFile('murra-cloud', 'postinst')).toContain('adduser --system');

    // Declared from what the programs link (dpkg-shlibdeps), not by hand.
    const appDepends = field('orvex-murra', 'Depends');
    for (const library of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libbrotli1', 'libc6'])
      expect(appDepends).toContain(library);
    const cloudDepends = field('murra-cloud', 'Depends');
    for (const library of ['libsqlite3-0', 'libsodium23', 'libcurl4', 'libc6', 'adduser'])
      expect(cloudDepends).toContain(library);
    expect(cloudDepends).not.toContain('webkit');
    expect(field('orvex-murra', 'Version')).toBe(version);
  });

  it('pass lintian without errors', () => {
    const run = spawnSync(
      'lintian',
      ['--fail-on', 'error', debOf('orvex-murra'), debOf('murra-cloud')],
      {
        encoding: 'utf8',
      },
    );
    expect(run.stdout.split('\n').filter((line) => line.startsWith('E:'))).toEqual([]);
    expect(run.status, run.stdout + run.stderr).toBe(0);
  });

  it('carry programs built without the test-only switches', () => {
    for (const program of ['usr/bin/orvex-murra', 'usr/bin/murra-cloud']) {
      const binary = readFileSync(join(root, program));
      expect(binary.includes('MURRA_TEST_'), program).toBe(false);
    }
  });
});

describe('the installed service and app', () => {
  let service: ChildProcess | undefined;
  let port = 0;
  let state = '';
  let log = '';

  beforeAll(async () => {
    const unitText = readFileSync(join(root, 'usr/lib/systemd/system/murra-cloud.service'), 'utf8');
    // What the administrator would add in /etc/murra-cloud: a port of its own, and the test
    // control for accounts (this machine sends no mail).
    port = await freePort();
    const envPath = join(root, 'etc/murra-cloud/murra-cloud.env');
    const settings = environmentFile(readFileSync(envPath, 'utf8'));
    settings.MURRA_CLOUD_OPTIONS = `${settings.MURRA_CLOUD_OPTIONS ?? ''} --port ${port} --test-control`;
    // The installed paths, inside the scratch root.
    const inRoot = (word: string) => (/^\/(usr|etc|var)\//.test(word) ? join(root, word) : word);
    const command = execStart(unitText, settings).map(inRoot);
    state = join(root, 'var/lib/murra-cloud');
    // As systemd's StateDirectory= would: owned by the service's user, closed to others.
    mkdirSync(state, { recursive: true });
    chownSync(state, SERVICE_UID, SERVICE_UID);
    chmodSync(state, 0o750);
    service = spawn(
      'setpriv',
      [
        `--reuid=${SERVICE_UID}`,
        `--regid=${SERVICE_UID}`,
        '--clear-groups',
        '--no-new-privs',
        '--',
        ...command,
      ],
      {
        env: { PATH: '/usr/bin:/bin', HOME: state, LANG: 'C.UTF-8' },
        stdio: ['ignore', 'pipe', 'pipe'],
      },
    );
    service.stdout?.on('data', (chunk: Buffer) => (log += chunk.toString()));
    service.stderr?.on('data', (chunk: Buffer) => (log += chunk.toString()));
    await waitFor(
      () =>
        fetch(`http://127.0.0.1:${port}/`)
          .then((r) => r.ok)
          .catch(() => false),
      { timeout: 30000, what: 'the installed murra-cloud to answer' },
    ).catch((error: Error) => {
      error.message += `\n--- murra-cloud ---\n${log}`;
      throw error;
    });
  });
  afterAll(async () => {
    if (service && service.exitCode === null) {
      const ended = new Promise((done) => service!.once('exit', done));
      service.kill('SIGTERM');
      await ended;
    }
  });

  it('has a unit that systemd accepts without a warning', () => {
    const unit = readFileSync(join(root, 'usr/lib/systemd/system/murra-cloud.service'), 'utf8');
    expect(unit).toMatch(/^User=murra-cloud$/m);
    expect(unit).toMatch(/^StateDirectory=murra-cloud$/m);
    expect(unit).toMatch(/^EnvironmentFile=\/etc\/murra-cloud\/murra-cloud\.env$/m);
    expect(unit).toContain('--data-dir /var/lib/murra-cloud');
    // No systemd runs here: the unit is checked with its paths pointing into the scratch root.
    const checked = mkdtempSync(join(tmpdir(), 'murra-unit-'));
    try {
      const copy = join(checked, 'murra-cloud.service');
      writeFileSync(
        copy,
        unit.replace(
          /(=|\s)\/(usr|etc)\//g,
          (_, before: string, top: string) => `${before}${root}/${top}/`,
        ),
      );
      const run = spawnSync('systemd-analyze', ['verify', copy], { encoding: 'utf8' });
      expect(run.stderr).toBe('');
      expect(run.status).toBe(0);
    } finally {
      rmSync(checked, { recursive: true, force: true });
    }
  });

  it('runs its ExecStart as its own user, with its state in the state folder and the web build', async () => {
    const status = readFileSync(`/proc/${service!.pid}/status`, 'utf8');
    expect(/^Uid:\s+(\d+)/m.exec(status)![1]).toBe(String(SERVICE_UID));
    const page = await fetch(`http://127.0.0.1:${port}/`).then((r) => r.text());
    expect(page).toBe(readFileSync(join(root, 'usr/share/murra-cloud/web/index.html'), 'utf8'));
    const stored = readdirSync(state);
    expect(stored.length).toBeGreaterThan(0);
    for (const name of stored) expect(statSync(join(state, name)).uid, name).toBe(SERVICE_UID);
  });

  it('is reached by the installed app, which ignores the test-only switches', async () => {
    const account = (await fetch(`http://127.0.0.1:${port}/dev/accounts`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ email: 'installed@example.org', name: 'Ines Installed' }),
    }).then((r) => r.json())) as { token: string; workspaceId: string };
    // The installed app has the usual address compiled in and no test switch.
    const forward = await forwardService(port, 8787);
    try {
      await withApp(
        async (app) => {
          await showSignedIn(app, account);
          await app.waitForPage(
            `document.querySelector('.mf-sidebar')?.textContent.includes('Murra von Ines')`,
          );
          // The engine-folder switch of test builds names a folder with a fake engine; an
          // installed app never looks there.
          const status = await app.executeAsync<{ version?: string | null }>(
            `return await window.__MURRA__.invoke('runner_status', {});`,
          );
          expect(status.version ?? null).not.toBe('99.1.2');
          expect(readdirSync(join(app.home, 'state/docker/calls'))).toEqual([]);
        },
        {
          binary: join(root, 'usr/bin/orvex-murra'),
          prepareHome: (home) => {
            mkdirSync(join(home, 'hook'));
            mkdirSync(join(home, 'bin'));
            symlinkSync(fakeEngine, join(home, 'hook/docker'));
            mkdirSync(join(home, 'state/docker/calls'), { recursive: true });
            writeFileSync(join(home, 'state/docker/version'), '99.1.2\n');
          },
          env: (home) => ({
            PATH: `${join(home, 'bin')}:/usr/bin:/bin`,
            MURRA_TEST_ENGINE_DIR: join(home, 'hook'),
          }),
        },
      );
    } finally {
      await forward.close();
    }
  });
});
