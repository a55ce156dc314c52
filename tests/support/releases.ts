// Releases of the desktop app as the release step makes them: a minisign key pair of the
// test's own and `scripts/release pack`, which packs a program as the per-user update package,
// signs it and writes the release's folder (manifest.json beside the package) into a
// releases folder that a cloud serves with --releases-dir.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './cloud-process';

export interface SigningKey {
  /** The secret key's file (made without a password). */
  secret: string;
  /** Base64 of the public-key file: the form the app's update key takes. */
  publicBase64: string;
  /** The public-key file. */
  publicFile: string;
}

/** A fresh key pair in `dir`, named `name`. */
export function signingKey(dir: string, name = 'release'): SigningKey {
  const secret = path.join(dir, `${name}.key`);
  const publicFile = path.join(dir, `${name}.pub`);
  execFileSync('minisign', ['-G', '-W', '-f', '-p', publicFile, '-s', secret], {
    stdio: 'ignore',
  });
  return { secret, publicFile, publicBase64: readFileSync(publicFile).toString('base64') };
}

/** This machine's architecture as the app names it in its update requests ("x86_64"). */
export const machineArch = execFileSync('uname', ['-m']).toString().trim();

/** The package's file name that the release step gives a version on this machine. */
export function packageName(version: string): string {
  return `orvex-murra-${version}-linux-${machineArch}.tar.gz`;
}

export interface ReleaseOptions {
  version: string;
  /** The program packed as bin/orvex-murra. */
  program: string;
  releasesDir: string;
  key: SigningKey;
  notes?: string;
  /** Further environment of the step (e.g. MURRA_UPDATE_PUBLIC_KEY). */
  env?: Record<string, string>;
}

/** Runs `scripts/release pack`; answers the release's folder. Throws with the step's output. */
export function packRelease(options: ReleaseOptions): string {
  const env: NodeJS.ProcessEnv = { ...process.env, ...(options.env ?? {}) };
  delete env.RELEASE_NOTES;
  if (options.notes !== undefined) env.RELEASE_NOTES = options.notes;
  execFileSync(
    path.join(repoRoot, 'scripts/release'),
    ['pack', options.version, options.program, options.releasesDir, options.key.secret],
    { env, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  return path.join(options.releasesDir, options.version);
}

/** The versions the build folder compiled: the program's and its test build of the next. */
export function builtVersions(buildDir = process.env.BUILD_DIR ?? 'build'): {
  program: string;
  next: string;
} {
  const cache = readFileSync(path.resolve(repoRoot, buildDir, 'CMakeCache.txt'), 'utf8');
  const read = (name: string) => {
    const match = new RegExp(`^${name}:INTERNAL=(.+)$`, 'm').exec(cache);
    if (!match) throw new Error(`${name} is not in the build's cache; configure the build again`);
    return match[1];
  };
  return { program: read('MURRA_PROGRAM_VERSION'), next: read('MURRA_NEXT_VERSION') };
}
