// Updates in the real desktop binary: update_check and update_install against a local
// update endpoint at the service address the harness hands the app (CLOUD_URL). The program
// runs from a per-user installation in a temporary folder. Its release key is not available
// to tests, so the package offered here is signed by another key and must be refused.
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, CLOUD_URL } from '../support/cloud';
import { appBinary, waitFor, withApp, type AppSession } from './harness';

const endpoint = '/updates/linux/x86_64/0.2.4';

interface Seen {
  path: string;
  headers: IncomingHttpHeaders;
}

let server: Server;
let manifest: string | null = null; // null: answer 204
let packageBytes = Buffer.alloc(0);
const seen: Seen[] = [];
let scratch: string;

function listen(): Promise<void> {
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(CLOUD_PORT, '127.0.0.1', () => {
      server.off('error', fail);
      done();
    });
  });
}

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'murra-update-e2e-'));
  server = createServer((req, res) => {
    seen.push({ path: req.url ?? '', headers: req.headers });
    if (req.url === endpoint) {
      if (manifest === null) res.writeHead(204).end();
      else res.writeHead(200, { 'content-type': 'application/json' }).end(manifest);
    } else if (req.url === '/packages/next.tar.gz') {
      res.writeHead(200, { 'content-type': 'application/octet-stream' }).end(packageBytes);
    } else {
      res.writeHead(404).end();
    }
  });
  // The app is handed this process's service port; wait should anything still hold it.
  await waitFor(() => listen().then(() => true), {
    timeout: 90000,
    interval: 500,
    what: `port ${CLOUD_PORT} to be free for the update endpoint`,
  });

  // A package with the program of the next version, signed by a key the build does not trust.
  const source = join(scratch, 'next');
  mkdirSync(join(source, 'bin'), { recursive: true });
  writeFileSync(join(source, 'bin/orvex-murra'), '#!/bin/sh\nexit 0\n');
  chmodSync(join(source, 'bin/orvex-murra'), 0o755);
  const archive = join(scratch, 'next.tar.gz');
  execFileSync('tar', ['-czf', archive, '-C', source, '.']);
  packageBytes = readFileSync(archive);
  const key = join(scratch, 'other.key');
  execFileSync('minisign', ['-G', '-W', '-f', '-p', join(scratch, 'other.pub'), '-s', key]);
  execFileSync('minisign', ['-S', '-s', key, '-m', archive, '-x', `${archive}.minisig`]);
  const signature = readFileSync(`${archive}.minisig`).toString('base64');
  nextManifest = JSON.stringify({
    version: '0.3.0',
    notes: 'Neu in 0.3.0',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: {
      'linux-x86_64': { url: `${CLOUD_URL}/packages/next.tar.gz`, signature },
    },
  });
}, 150000);

let nextManifest = '';

afterAll(async () => {
  await new Promise<void>((done) => (server ? server.close(() => done()) : done()));
  rmSync(scratch, { recursive: true, force: true });
});

/** root/versions/0.2.4/bin/orvex-murra (a copy of the built program), root/current. */
function perUserInstallation(): { root: string; buildDir: string } {
  const root = join(scratch, `install-${Date.now()}`);
  const bin = join(root, 'versions/0.2.4/bin');
  mkdirSync(bin, { recursive: true });
  copyFileSync(appBinary(), join(bin, 'orvex-murra'));
  chmodSync(join(bin, 'orvex-murra'), 0o755);
  symlinkSync('versions/0.2.4', join(root, 'current'));
  // The harness starts <BUILD_DIR>/shell/orvex-murra; point that at the installation.
  const buildDir = join(root, 'launcher');
  mkdirSync(join(buildDir, 'shell'), { recursive: true });
  symlinkSync(join(root, 'current/bin/orvex-murra'), join(buildDir, 'shell/orvex-murra'));
  return { root, buildDir };
}

async function fromInstallation<T>(buildDir: string, fn: (app: AppSession) => Promise<T>) {
  const previous = process.env.BUILD_DIR;
  const binary = appBinary();
  process.env.BUILD_DIR = buildDir;
  try {
    expect(appBinary()).not.toBe(binary);
    return await withApp(fn);
  } finally {
    if (previous === undefined) delete process.env.BUILD_DIR;
    else process.env.BUILD_DIR = previous;
  }
}

const invoke = (app: AppSession, command: string) =>
  app.executeAsync<{ ok?: unknown; __error?: unknown }>(
    'return { ok: await window.__MURRA__.invoke(args[0], {}) };',
    command,
  );

describe('updates', () => {
  it('checks, refuses a package signed by another key and keeps the installation', async () => {
    const { root, buildDir } = perUserInstallation();
    await fromInstallation(buildDir, async (app) => {
      manifest = null;
      seen.length = 0;
      expect(await invoke(app, 'update_check')).toEqual({ ok: null });
      expect(seen.map((s) => s.path)).toEqual([endpoint]);
      expect(seen[0].headers.accept).toBe('application/json');
      expect(seen[0].headers['user-agent']).toMatch(/^OrvexMurra\/0\.2\.4 /);

      expect(await invoke(app, 'update_install')).toEqual({ __error: 'no update is waiting' });

      manifest = nextManifest;
      expect(await invoke(app, 'update_check')).toEqual({
        ok: { version: '0.3.0', notes: 'Neu in 0.3.0' },
      });
      seen.length = 0;
      expect(await invoke(app, 'update_install')).toEqual({
        __error: 'the update was signed with a different key',
      });
      expect(seen.map((s) => s.path)).toEqual(['/packages/next.tar.gz']);
      expect(seen[0].headers.accept).toBe('application/octet-stream');
      expect(await invoke(app, 'update_install')).toEqual({ __error: 'no update is waiting' });

      // The running installation is as it was, and a new check finds the update again.
      expect(readlinkSync(join(root, 'current'))).toBe('versions/0.2.4');
      expect(readdirSync(join(root, 'versions'))).toEqual(['0.2.4']);
      expect(readdirSync(root).sort()).toEqual(['current', 'launcher', 'versions']);
      expect(await invoke(app, 'update_check')).toEqual({
        ok: { version: '0.3.0', notes: 'Neu in 0.3.0' },
      });
      manifest = null;
      expect(await invoke(app, 'update_check')).toEqual({ ok: null });
      expect(await invoke(app, 'update_install')).toEqual({ __error: 'no update is waiting' });
    });
  });

  it('tells a copy that is not a per-user installation to use its package manager', async () => {
    await withApp(async (app) => {
      manifest = nextManifest;
      seen.length = 0;
      expect(await invoke(app, 'update_check')).toEqual({
        ok: { version: '0.3.0', notes: 'Neu in 0.3.0' },
      });
      const install = await invoke(app, 'update_install');
      expect(String(install.__error)).toContain('updates come through the package manager');
      expect(seen.map((s) => s.path)).toEqual([endpoint]);
    });
  });
});
