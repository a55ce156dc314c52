// The murra-cloud program as a child process: started with test control on a data folder,
// stopped, killed and started again. The binary is $BUILD_DIR/cloud/murra-cloud (BUILD_DIR
// defaults to "build"), or MURRA_CLOUD_BIN when set. MURRA_REPO_ROOT names the project folder
// where this file runs bundled elsewhere (the benchmarks).
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const repoRoot = path.resolve(
  process.env.MURRA_REPO_ROOT ?? path.join(new URL('.', import.meta.url).pathname, '../..'),
);

function cloudBinary(): string {
  if (process.env.MURRA_CLOUD_BIN) return path.resolve(process.env.MURRA_CLOUD_BIN);
  const buildDir = process.env.BUILD_DIR ?? 'build';
  return path.resolve(repoRoot, buildDir, 'cloud', 'murra-cloud');
}

export interface CloudOptions {
  /** A free port when absent; CLOUD_PORT for the address the suites' front ends talk to. */
  port?: number;
  testControl?: boolean;
  /** A fresh temporary folder when absent (removed by dispose()). */
  dataDir?: string;
  webDir?: string;
  allowOrigins?: string[];
  /** Further command-line arguments, e.g. ['--limit-starts', '3']. */
  args?: string[];
  /** Environment variables added to the program's own, e.g. a model provider's address. */
  env?: Record<string, string>;
  /** A command that runs the program, e.g. ['prlimit', '--nofile=128:128', '--'] (it must
   * exec the program, so pid() stays the program's). */
  launcher?: string[];
}

export interface CloudProcess {
  readonly url: string;
  readonly port: number;
  readonly dataDir: string;
  /** Ends the process with SIGTERM and waits for it; the data stays. */
  stop(): Promise<void>;
  /** Ends the process with SIGKILL at once, as a crash would. */
  kill9(): Promise<void>;
  /** Starts the process again on the same data folder and port. */
  restart(): Promise<void>;
  /** stop() and remove a data folder this helper created. */
  dispose(): Promise<void>;
  /** Everything the process wrote to stdout and stderr since the last start. */
  log(): string;
  exitCode(): number | null;
  /** The process id of the running program (for memory figures). */
  pid(): number | undefined;
}

// Generous brakes for suites that sign in many times; rate-limit tests pass their own.
const relaxedLimits = [
  '--limit-starts',
  '10000',
  '--limit-mails',
  '10000',
  '--limit-code-tries',
  '10000',
  '--limit-code-tries-per-address',
  '10000',
  '--limit-joins',
  '10000',
];

export async function startCloudProcess(options: CloudOptions = {}): Promise<CloudProcess> {
  const binary = cloudBinary();
  if (!existsSync(binary)) throw new Error(`no murra-cloud program at ${binary}`);
  const ownDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(path.join(tmpdir(), 'murra-cloud-'));
  let port = options.port ?? 0;
  let child: ChildProcess | null = null;
  let output = '';

  const launch = async (): Promise<void> => {
    output = '';
    const args = [
      '--port',
      String(port),
      '--data-dir',
      dataDir,
      ...(options.testControl === false ? [] : ['--test-control']),
      ...(options.webDir ? ['--web-dir', options.webDir] : []),
      ...(options.allowOrigins ?? []).flatMap((o) => ['--allow-origin', o]),
      ...relaxedLimits,
      ...(options.args ?? []),
    ];
    const [command, ...prefix] = [...(options.launcher ?? []), binary];
    const started = spawn(command, [...prefix, ...args], {
      env: { ...process.env, ...(options.env ?? {}) },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    child = started;
    started.stderr?.on('data', (c: Buffer) => (output += c.toString()));
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`murra-cloud did not start:\n${output}`)),
        20000,
      );
      const onData = (c: Buffer) => {
        output += c.toString();
        const match = /murra-cloud listening on http:\/\/[^\s:]+:(\d+)/.exec(output);
        if (match) {
          clearTimeout(timer);
          port = Number(match[1]);
          resolve();
        }
      };
      started.stdout?.on('data', onData);
      started.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`murra-cloud ended with ${code}:\n${output}`));
      });
    });
  };

  const waitForExit = (signal: NodeJS.Signals) =>
    new Promise<void>((done) => {
      const running = child;
      if (!running || running.exitCode !== null || running.signalCode !== null) return done();
      const timer = setTimeout(() => running.kill('SIGKILL'), 5000);
      running.once('exit', () => {
        clearTimeout(timer);
        done();
      });
      running.kill(signal);
    });

  await launch();
  return {
    get url() {
      return `http://127.0.0.1:${port}`;
    },
    get port() {
      return port;
    },
    dataDir,
    stop: () => waitForExit('SIGTERM'),
    kill9: () => waitForExit('SIGKILL'),
    restart: async () => {
      await waitForExit('SIGTERM');
      await launch();
    },
    dispose: async () => {
      await waitForExit('SIGTERM');
      if (ownDataDir) rmSync(dataDir, { recursive: true, force: true });
    },
    log: () => output,
    exitCode: () => child?.exitCode ?? null,
    pid: () => child?.pid,
  };
}
