// Starts the real murra-cloud program for end-to-end suites and seeds it through its test
// control. The binary is $BUILD_DIR/cloud/murra-cloud (BUILD_DIR defaults to "build"), or
// MURRA_CLOUD_BIN when set. MURRA_REPO_ROOT names the project folder where this file runs
// bundled elsewhere (the benchmarks).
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
  /** 8787 when absent (the compiled-in address of the front end); 0 picks a free port. */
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

export interface Cloud {
  url: string;
  port: number;
  dataDir: string;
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

export async function startCloud(options: CloudOptions = {}): Promise<Cloud> {
  const binary = cloudBinary();
  if (!existsSync(binary)) throw new Error(`no murra-cloud program at ${binary}`);
  const ownDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(path.join(tmpdir(), 'murra-cloud-'));
  let port = options.port ?? 8787;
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
  const cloud: Cloud = {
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
  return cloud;
}

// ---- seeding through test control ----

export interface Account {
  personId: string;
  workspaceId: string;
  token: string;
}

export interface Answer<T = Record<string, unknown>> {
  status: number;
  body: T;
  headers: Headers;
}

/** One JSON request; `token` and `workspace` become the usual headers. Never throws on status. */
export async function call<T = Record<string, unknown>>(
  cloud: { url: string },
  method: string,
  pathAndQuery: string,
  options: {
    token?: string;
    workspace?: string;
    body?: unknown;
    headers?: Record<string, string>;
  } = {},
): Promise<Answer<T>> {
  const headers: Record<string, string> = {};
  if (options.body !== undefined) headers['content-type'] = 'application/json';
  if (options.token) headers.authorization = `Bearer ${options.token}`;
  if (options.workspace) headers['x-murra-workspace'] = options.workspace;
  Object.assign(headers, options.headers ?? {});
  const response = await fetch(cloud.url + pathAndQuery, {
    method,
    headers,
    body:
      options.body === undefined
        ? undefined
        : typeof options.body === 'string'
          ? options.body
          : JSON.stringify(options.body),
  });
  const text = await response.text();
  let body: unknown = null;
  try {
    body = text ? JSON.parse(text) : null;
  } catch {
    body = text;
  }
  return { status: response.status, body: body as T, headers: response.headers };
}

async function dev<T>(
  cloud: { url: string },
  method: string,
  p: string,
  body?: unknown,
): Promise<T> {
  const answer = await call<T>(cloud, method, p, { body });
  if (answer.status >= 300) {
    throw new Error(`${method} ${p}: ${answer.status} ${JSON.stringify(answer.body)}`);
  }
  return answer.body;
}

/** A person with a workspace of their own (as owner) and a session token. */
export function createAccount(
  cloud: { url: string },
  email: string,
  name: string,
): Promise<Account> {
  return dev<Account>(cloud, 'POST', '/dev/accounts', { email, name });
}

export function addMember(
  cloud: { url: string },
  workspaceId: string,
  personId: string,
  role: 'owner' | 'admin' | 'member',
): Promise<unknown> {
  return dev(cloud, 'POST', '/dev/members', { workspaceId, personId, role });
}

export type RecordKind =
  'bot' | 'chat' | 'message' | 'call' | 'routine' | 'computer' | 'invite' | 'key' | 'vault';

/** Stores a record as given (announced with its usual event) for the bootstrap. */
export function seedRecord(
  cloud: { url: string },
  workspaceId: string,
  kind: RecordKind,
  record: Record<string, unknown>,
): Promise<unknown> {
  return dev(cloud, 'POST', '/dev/records', { workspaceId, kind, record });
}

/** Sends any event as it is to every stream of the workspace (or one person's). */
export function sendEvent(
  cloud: { url: string },
  workspaceId: string,
  event: Record<string, unknown>,
  personId?: string,
): Promise<unknown> {
  return dev(cloud, 'POST', '/dev/events', { workspaceId, event, personId });
}

export interface Mail {
  to: string;
  subject: string;
  text: string;
  file: string;
  code: string | null;
}

/** The latest mail to the address, with the sign-in code found in it. */
export function latestMail(cloud: { url: string }, email: string): Promise<Mail> {
  return dev<Mail>(cloud, 'GET', `/dev/outbox?email=${encodeURIComponent(email)}`);
}

/** Moves the cloud's clock forward by `seconds` (cumulative); answers the total offset. */
export function moveClock(
  cloud: { url: string },
  seconds: number,
): Promise<{ offsetSeconds: number }> {
  return dev(cloud, 'POST', '/dev/clock', { offsetSeconds: seconds });
}

// ---- the event stream ----

export interface StreamEvent {
  type: string;
  [key: string]: unknown;
}

export interface OpenStream {
  status: number;
  /** Every event parsed so far, in order. */
  events: StreamEvent[];
  /** Raw text received so far (frames and keep-alive comments). */
  raw(): string;
  /** The first event (from the start) that matches; rejects after timeoutMs. */
  waitFor(match: (e: StreamEvent) => boolean, timeoutMs?: number): Promise<StreamEvent>;
  /** Resolves when the server ends the stream. */
  ended: Promise<void>;
  close(): void;
}

/**
 * Opens GET /api/events and reads it with a plain line reader: a frame ends at an empty line,
 * "event: murra" names it and its "data: " lines carry one JSON object.
 */
export async function openStream(
  cloud: { url: string },
  token: string,
  workspaceId?: string,
): Promise<OpenStream> {
  const controller = new AbortController();
  const headers: Record<string, string> = { authorization: `Bearer ${token}` };
  if (workspaceId) headers['x-murra-workspace'] = workspaceId;
  const response = await fetch(`${cloud.url}/api/events`, { headers, signal: controller.signal });
  const events: StreamEvent[] = [];
  const waiters: Array<() => void> = [];
  let raw = '';
  let buffer = '';
  const notify = () => waiters.splice(0).forEach((w) => w());
  const ended = (async () => {
    if (!response.ok || !response.body) return;
    const decoder = new TextDecoder();
    const reader = response.body.getReader();
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        const text = decoder.decode(value, { stream: true });
        raw += text;
        buffer += text;
        let end: number;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const lines = frame.split('\n');
          const name = lines.find((l) => l.startsWith('event: '))?.slice(7);
          const data = lines
            .filter((l) => l.startsWith('data: '))
            .map((l) => l.slice(6))
            .join('\n');
          if (name === 'murra' && data) {
            try {
              events.push(JSON.parse(data) as StreamEvent);
            } catch {
              // not JSON: skipped, as the client does
            }
          }
        }
        notify();
      }
    } catch {
      // aborted or dropped
    }
    notify();
  })();
  return {
    status: response.status,
    events,
    raw: () => raw,
    ended,
    close: () => controller.abort(),
    waitFor(match, timeoutMs = 5000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error(`no matching event; got ${JSON.stringify(events)}`)),
          timeoutMs,
        );
        const check = () => {
          const found = events.find(match);
          if (found) {
            clearTimeout(timer);
            resolve(found);
          } else {
            waiters.push(check);
          }
        };
        check();
      });
    },
  };
}
