// The one way the end-to-end suites and the benchmarks speak to the local cloud: a real
// murra-cloud process (test control on, a fresh data folder, a free port unless told), seeded
// through its test control (/dev/accounts, /dev/members, /dev/records, /dev/events,
// /dev/outbox, /dev/clock) and called over HTTP as a signed-in person.
import { execFileSync } from 'node:child_process';
import { startCloudProcess, type CloudOptions, type CloudProcess } from './cloud-process';
import { openEventStream, type EventStream } from './event-stream';

export { repoRoot, type CloudOptions } from './cloud-process';
export type { EventStream, StreamEvent } from './event-stream';

/**
 * The port of this test process's main cloud: free when the process starts and chosen once,
 * never the usual 8787, so the suites run beside `make run` and beside another clone's tests.
 * The browser build talks to whatever origin serves it, and the desktop harness hands this
 * address to the app (its test-only service switch).
 */
export const CLOUD_PORT = pickFreePort();
export const CLOUD_URL = `http://127.0.0.1:${CLOUD_PORT}`;

// Synchronous, so the port can be a constant: a short child process asks the system for one.
function pickFreePort(): number {
  const script =
    "const s = require('node:net').createServer();" +
    "s.listen(0, '127.0.0.1', () => { process.stdout.write(String(s.address().port)); s.close(); });";
  const port = Number(execFileSync(process.execPath, ['-e', script], { encoding: 'utf8' }));
  if (!Number.isInteger(port) || port <= 0) throw new Error('no free port for the test cloud');
  return port;
}

/** A signed-in person and the workspace they act in (from /dev/accounts). */
export interface Account {
  personId: string;
  workspaceId: string;
  token: string;
}

/** Who makes a call: a session token and the workspace it acts in, each when given. */
export interface Caller {
  token?: string;
  workspaceId?: string;
}

/** An HTTP answer with its body parsed as JSON (or the text when it is none). */
export interface Answer<T = Record<string, unknown>> {
  status: number;
  body: T;
  headers: Headers;
}

export interface Mail {
  to: string;
  subject: string;
  text: string;
  file: string;
  code: string | null;
}

export type RecordKind =
  | 'bot'
  | 'chat'
  | 'message'
  | 'call'
  | 'routine'
  | 'computer'
  | 'invite'
  | 'key'
  | 'vault'
  | 'memory'
  | 'followup';

function callerHeaders(who: Caller | null): Record<string, string> {
  const headers: Record<string, string> = {};
  if (who?.token) headers.authorization = `Bearer ${who.token}`;
  if (who?.workspaceId) headers['x-murra-workspace'] = who.workspaceId;
  return headers;
}

export class TestCloud {
  private constructor(private readonly process: CloudProcess) {}

  static async start(options: CloudOptions = {}): Promise<TestCloud> {
    return new TestCloud(await startCloudProcess(options));
  }

  get url(): string {
    return this.process.url;
  }

  get port(): number {
    return this.process.port;
  }

  get dataDir(): string {
    return this.process.dataDir;
  }

  /** Everything the program wrote to stdout and stderr since its last start. */
  log(): string {
    return this.process.log();
  }

  exitCode(): number | null {
    return this.process.exitCode();
  }

  pid(): number | undefined {
    return this.process.pid();
  }

  /** Ends the program with SIGTERM; its data stays for restart(). */
  stop(): Promise<void> {
    return this.process.stop();
  }

  /** Ends the program with SIGKILL at once, as a crash would. */
  kill9(): Promise<void> {
    return this.process.kill9();
  }

  /** Starts the program again on the same data folder and port. */
  restart(): Promise<void> {
    return this.process.restart();
  }

  /** Ends the program and removes a data folder it was given by start(). */
  dispose(): Promise<void> {
    return this.process.dispose();
  }

  /**
   * One request; `who` becomes the authorization and workspace headers. A string body is sent
   * as it is, anything else as JSON. Never throws on a status.
   */
  async call<T = Record<string, unknown>>(
    who: Caller | null,
    method: string,
    path: string,
    body?: unknown,
    headers: Record<string, string> = {},
  ): Promise<Answer<T>> {
    const sent: Record<string, string> = callerHeaders(who);
    if (body !== undefined) sent['content-type'] = 'application/json';
    Object.assign(sent, headers);
    const send = () =>
      fetch(this.url + path, {
        method,
        headers: sent,
        body:
          body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
      });
    let response: Response;
    try {
      response = await send();
    } catch (error) {
      // The cloud may close an idle kept-alive connection just as the client reuses it (the
      // read finds it closed, or the write meets a broken pipe); the request then never reached
      // it, and one new connection settles it.
      const code = (error as { cause?: { code?: string } }).cause?.code;
      if (code !== 'UND_ERR_SOCKET' && code !== 'EPIPE') throw error;
      response = await send();
    }
    const text = await response.text();
    let parsed: unknown = null;
    try {
      parsed = text ? JSON.parse(text) : null;
    } catch {
      parsed = text;
    }
    return { status: response.status, body: parsed as T, headers: response.headers };
  }

  /** The live event stream of `who` in their workspace; anything but 200 throws. */
  events(who: Caller): Promise<EventStream> {
    return openEventStream(`${this.url}/api/events`, callerHeaders(who));
  }

  /** The body of a request that must succeed: any status but 2xx throws, naming the answer. */
  async callOk<T = Record<string, unknown>>(
    who: Caller | null,
    method: string,
    path: string,
    body?: unknown,
  ): Promise<T> {
    const answer = await this.call<T>(who, method, path, body);
    if (answer.status < 200 || answer.status >= 300) {
      throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(answer.body)}`);
    }
    return answer.body;
  }

  // ---- test control: each throws when the cloud refuses ----

  private control<T>(method: string, path: string, body?: unknown): Promise<T> {
    return this.callOk<T>(null, method, path, body);
  }

  /** A person (new, or the one with this address) with a workspace of their own and a session. */
  account(email: string, name: string): Promise<Account> {
    return this.control<Account>('POST', '/dev/accounts', { email, name });
  }

  /** A new person who is a member of `owner`'s workspace with `role`, acting in it. */
  async member(
    owner: { workspaceId: string },
    email: string,
    name: string,
    role: 'owner' | 'admin' | 'member' = 'member',
  ): Promise<Account> {
    const person = await this.account(email, name);
    await this.addMember(owner.workspaceId, person.personId, role);
    return { ...person, workspaceId: owner.workspaceId };
  }

  /** Makes a person a member of a workspace with `role` (or changes their role). */
  async addMember(
    workspaceId: string,
    personId: string,
    role: 'owner' | 'admin' | 'member',
  ): Promise<void> {
    await this.control('POST', '/dev/members', { workspaceId, personId, role });
  }

  /** Stores a record as given and announces it with its usual event. */
  async record(workspaceId: string, kind: RecordKind, record: object): Promise<void> {
    await this.control('POST', '/dev/records', { workspaceId, kind, record });
  }

  /** Stores many records of one kind in one go, without events (large seeded workspaces). */
  async records(workspaceId: string, kind: RecordKind, records: object[]): Promise<void> {
    await this.control('POST', '/dev/records', { workspaceId, kind, records });
  }

  /** Sends any event as it is to every stream of the workspace (or to one person's). */
  async event(workspaceId: string, event: object, personId?: string): Promise<void> {
    await this.control('POST', '/dev/events', { workspaceId, event, personId });
  }

  /** The latest mail to the address, with the sign-in code found in it. */
  mail(email: string): Promise<Mail> {
    return this.control<Mail>('GET', `/dev/outbox?email=${encodeURIComponent(email)}`);
  }

  /** Moves the cloud's clock forward by `seconds` (cumulative); answers the total offset. */
  moveClock(seconds: number): Promise<{ offsetSeconds: number }> {
    return this.control('POST', '/dev/clock', { offsetSeconds: seconds });
  }
}
