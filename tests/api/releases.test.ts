// Releases of the desktop app over real HTTP: the release step (`scripts/release pack`) writes
// signed releases into a folder, and the cloud serves it with --releases-dir at the update
// endpoint the app asks (/updates/{target}/{arch}/{current}) and the package addresses it
// answers. The folder is read on every request.
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';
import {
  machineArch,
  packageName,
  packRelease,
  signingKey,
  type SigningKey,
} from '../support/releases';

let scratch: string;
let releasesDir: string;
let program: string;
let key: SigningKey;
let cloud: TestCloud;

interface Manifest {
  version: string;
  notes?: string;
  pub_date?: string;
  platforms: Record<string, { url: string; signature: string }>;
}

const platform = `linux-${machineArch}`;
const check = (current: string, target = 'linux', arch = machineArch) =>
  fetch(`${cloud.url}/updates/${target}/${arch}/${current}`, {
    headers: { accept: 'application/json' },
  });

beforeAll(async () => {
  scratch = mkdtempSync(path.join(tmpdir(), 'murra-releases-'));
  releasesDir = path.join(scratch, 'releases');
  program = path.join(scratch, 'orvex-murra');
  writeFileSync(program, '#!/bin/sh\necho next\n');
  chmodSync(program, 0o755);
  key = signingKey(scratch);
  cloud = await TestCloud.start({ args: ['--releases-dir', releasesDir], testControl: false });
});
afterAll(async () => {
  await cloud?.dispose();
  rmSync(scratch, { recursive: true, force: true });
});

describe('the update endpoint', () => {
  it('answers 204 while the folder holds nothing', async () => {
    const answer = await check('0.2.4');
    expect(answer.status).toBe(204);
    expect(await answer.text()).toBe('');
  });

  it('offers a signed release made by the release step, and its package', async () => {
    const folder = packRelease({
      version: '0.3.0',
      program,
      releasesDir,
      key,
      notes: 'Schnellere Chats',
    });
    expect(readdirSync(folder).sort()).toEqual(
      ['manifest.json', packageName('0.3.0'), `${packageName('0.3.0')}.minisig`].sort(),
    );

    const answer = await check('0.2.4');
    expect(answer.status).toBe(200);
    expect(answer.headers.get('content-type')).toContain('application/json');
    const manifest = (await answer.json()) as Manifest;
    expect(manifest).toEqual({
      version: '0.3.0',
      notes: 'Schnellere Chats',
      pub_date: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/),
      platforms: {
        [platform]: {
          url: `${cloud.url}/releases/0.3.0/${packageName('0.3.0')}`,
          signature: expect.any(String),
        },
      },
    });
    // The signature is minisign's, vouching for the version and the file.
    const signature = Buffer.from(manifest.platforms[platform].signature, 'base64').toString();
    expect(signature).toContain(`trusted comment: version:0.3.0 file:${packageName('0.3.0')}`);

    const download = await fetch(manifest.platforms[platform].url, {
      headers: { accept: 'application/octet-stream' },
    });
    expect(download.status).toBe(200);
    expect(download.headers.get('content-type')).toBe('application/octet-stream');
    const bytes = Buffer.from(await download.arrayBuffer());
    expect(bytes.equals(readFileSync(path.join(folder, packageName('0.3.0'))))).toBe(true);
    const downloaded = path.join(scratch, 'downloaded.tar.gz');
    writeFileSync(downloaded, bytes);
    writeFileSync(`${downloaded}.minisig`, signature);
    execFileSync('minisign', ['-V', '-q', '-p', key.publicFile, '-m', downloaded]);
    const listing = execFileSync('tar', ['-tzvf', downloaded]).toString();
    expect(listing).toMatch(/^-rwxr-xr-x root\/root .* \.\/bin\/orvex-murra$/m);
    expect(listing).toContain('./share/orvex-murra/runner/Dockerfile');
  });

  it.each([
    ['0.2.4', 'linux', machineArch, 200],
    ['0.3.0-rc.2', 'linux', machineArch, 200],
    ['0.3.0', 'linux', machineArch, 204],
    ['1.0.0', 'linux', machineArch, 204],
    ['0.2.4', 'linux', 'riscv64', 204],
    ['0.2.4', 'darwin', machineArch, 204],
    ['latest', 'linux', machineArch, 400],
    ['0.2', 'linux', machineArch, 400],
    ['0.2.4', 'li%20nux', machineArch, 400],
  ])('at %s on %s/%s answers %i', async (current, target, arch, status) => {
    const answer = await check(current, target, arch);
    expect(answer.status).toBe(status);
    if (status === 200) expect(((await answer.json()) as Manifest).version).toBe('0.3.0');
    if (status === 400) expect(await answer.json()).toMatchObject({ error: 'invalid_request' });
  });

  it('follows the folder: a newer release is offered at once, and gone once removed', async () => {
    packRelease({ version: '0.3.1', program, releasesDir, key });
    const newer = (await (await check('0.2.4')).json()) as Manifest;
    expect(newer.version).toBe('0.3.1');
    expect(newer.notes).toBeUndefined();
    rmSync(path.join(releasesDir, '0.3.1'), { recursive: true });
    expect(((await (await check('0.2.4')).json()) as Manifest).version).toBe('0.3.0');
  });

  it.each([
    `/releases/0.3.0/manifest.json`,
    `/releases/0.3.0/${packageName('0.3.0')}.minisig`,
    `/releases/0.3.0/..%2F0.3.0%2F${packageName('0.3.0')}`,
    `/releases/..%2Freleases%2F0.3.0/${packageName('0.3.0')}`,
    `/releases/0.9.0/${packageName('0.9.0')}`,
  ])('hands out only packages a manifest names: GET %s is 404', async (address) => {
    const answer = await fetch(cloud.url + address);
    expect(answer.status).toBe(404);
  });

  it('writes package addresses below the public URL, and offers nothing without a folder', async () => {
    const proxied = await TestCloud.start({
      args: ['--releases-dir', releasesDir, '--public-url', 'https://murra.example.org/'],
      testControl: false,
    });
    const bare = await TestCloud.start({ testControl: false });
    try {
      const answer = await fetch(`${proxied.url}/updates/linux/${machineArch}/0.2.4`);
      expect(((await answer.json()) as Manifest).platforms[platform].url).toBe(
        `https://murra.example.org/releases/0.3.0/${packageName('0.3.0')}`,
      );
      expect((await fetch(`${bare.url}/updates/linux/${machineArch}/0.2.4`)).status).toBe(204);
      const download = await fetch(`${bare.url}/releases/0.3.0/${packageName('0.3.0')}`);
      expect(download.status).toBe(404);
    } finally {
      await proxied.dispose();
      await bare.dispose();
    }
  });
});

describe('the release step', () => {
  it('refuses to sign with a key that the program does not trust, and leaves nothing', () => {
    const other = signingKey(scratch, 'other');
    let failure = '';
    try {
      packRelease({
        version: '0.4.0',
        program,
        releasesDir,
        key: other,
        env: { MURRA_UPDATE_PUBLIC_KEY: key.publicBase64 },
      });
    } catch (error) {
      failure = String((error as { stderr?: Buffer }).stderr);
    }
    expect(failure).toContain("the secret key does not match the program's update key");
    expect(existsSync(path.join(releasesDir, '0.4.0', packageName('0.4.0')))).toBe(false);
    expect(existsSync(path.join(releasesDir, '0.4.0', 'manifest.json'))).toBe(false);
  });

  it('adds to a release folder and keeps its other platforms', () => {
    const manifestFile = path.join(releasesDir, '0.3.0', 'manifest.json');
    const before = JSON.parse(readFileSync(manifestFile, 'utf8')) as Manifest;
    const other = { url: 'orvex-murra-0.3.0-linux-aarch64.tar.gz', signature: 'c2ln' };
    before.platforms['linux-aarch64'] = other;
    writeFileSync(manifestFile, JSON.stringify(before));
    // Another program, so the package (and its signature) differs even within the same second.
    const rebuilt = path.join(scratch, 'orvex-murra-rebuilt');
    writeFileSync(rebuilt, '#!/bin/sh\necho rebuilt\n');
    chmodSync(rebuilt, 0o755);
    packRelease({ version: '0.3.0', program: rebuilt, releasesDir, key });
    const after = JSON.parse(readFileSync(manifestFile, 'utf8')) as Manifest;
    expect(after.platforms['linux-aarch64']).toEqual(other);
    expect(after.notes).toBe('Schnellere Chats');
    expect(after.platforms[platform].signature).not.toBe(before.platforms[platform].signature);
  });
});
