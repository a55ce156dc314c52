// Starts a real murra-cloud process (test control on, fresh data folder, free port) and talks
// to it over HTTP: seeded accounts, JSON calls and live event streams. Used by the chat, bot,
// key, spend and reply suites. The binary comes from MURRA_CLOUD_BIN or build/cloud/murra-cloud.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

const root = path.resolve(new URL('.', import.meta.url).pathname, '../..');

export interface Person {
  personId: string;
  workspaceId: string;
  token: string;
}

export interface CallResult<T = Record<string, unknown>> {
  status: number;
  body: T;
}

export interface MurraEvent {
  type: string;
  [key: string]: unknown;
}

export interface EventStream {
  events: MurraEvent[];
  /** Resolves with the first event (from the start of the stream) that satisfies `match`. */
  waitFor(match: (event: MurraEvent) => boolean, timeoutMs?: number): Promise<MurraEvent>;
  close(): void;
}

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as net.AddressInfo;
      probe.close(() => resolve(port));
    });
  });
}

export class TestCloud {
  private constructor(
    readonly url: string,
    readonly dataDir: string,
    private readonly child: ChildProcess,
    readonly output: string[],
  ) {}

  static async start(env: Record<string, string> = {}): Promise<TestCloud> {
    const binary =
      process.env.MURRA_CLOUD_BIN ??
      path.join(root, process.env.BUILD_DIR ?? 'build', 'cloud/murra-cloud');
    const port = await freePort();
    const dataDir = mkdtempSync(path.join(tmpdir(), 'murra-cloud-test-'));
    const child = spawn(binary, ['--test-control', '--port', String(port), '--data-dir', dataDir], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const output: string[] = [];
    child.stdout?.on('data', (d: Buffer) => output.push(d.toString()));
    child.stderr?.on('data', (d: Buffer) => output.push(d.toString()));
    const cloud = new TestCloud(`http://127.0.0.1:${port}`, dataDir, child, output);
    const deadline = Date.now() + 15000;
    for (;;) {
      try {
        const answer = await fetch(`${cloud.url}/api/bootstrap`);
        if (answer.status > 0) break;
      } catch {
        if (child.exitCode !== null) throw new Error(`murra-cloud ended: ${output.join('')}`);
        if (Date.now() > deadline) throw new Error('murra-cloud did not start');
        await new Promise((r) => setTimeout(r, 50));
      }
    }
    return cloud;
  }

  async stop(): Promise<void> {
    if (this.child.exitCode === null) {
      const ended = new Promise((r) => this.child.once('exit', r));
      this.child.kill('SIGTERM');
      await ended;
    }
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  async account(email: string, name: string): Promise<Person> {
    const answer = await this.call<Person>(null, 'POST', '/dev/accounts', { email, name });
    if (answer.status !== 201) throw new Error(`account: ${answer.status}`);
    return answer.body;
  }

  /** A second person in `owner`'s workspace with the given role. */
  async member(owner: Person, email: string, name: string, role = 'member'): Promise<Person> {
    const person = await this.account(email, name);
    await this.call(null, 'POST', '/dev/members', {
      workspaceId: owner.workspaceId,
      personId: person.personId,
      role,
    });
    return { ...person, workspaceId: owner.workspaceId };
  }

  async call<T = Record<string, unknown>>(
    who: Person | null,
    method: string,
    route: string,
    body?: unknown,
  ): Promise<CallResult<T>> {
    const headers: Record<string, string> = {};
    if (body !== undefined) headers['content-type'] = 'application/json';
    if (who) {
      headers.authorization = `Bearer ${who.token}`;
      headers['x-murra-workspace'] = who.workspaceId;
    }
    const answer = await fetch(this.url + route, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await answer.text();
    let parsed: unknown = null;
    try {
      parsed = text ? JSON.parse(text) : null;
    } catch {
      parsed = text;
    }
    return { status: answer.status, body: parsed as T };
  }

  async events(who: Person): Promise<EventStream> {
    const controller = new AbortController();
    const answer = await fetch(`${this.url}/api/events`, {
      headers: { authorization: `Bearer ${who.token}`, 'x-murra-workspace': who.workspaceId },
      signal: controller.signal,
    });
    if (answer.status !== 200 || !answer.body) throw new Error(`events: ${answer.status}`);
    const events: MurraEvent[] = [];
    const waiters: { match: (e: MurraEvent) => boolean; resolve: (e: MurraEvent) => void }[] = [];
    const reader = answer.body.getReader();
    const decoder = new TextDecoder();
    let buffer = '';
    void (async () => {
      try {
        for (;;) {
          const { value, done } = await reader.read();
          if (done) return;
          buffer += decoder.decode(value, { stream: true });
          let end: number;
          while ((end = buffer.indexOf('\n\n')) >= 0) {
            const frame = buffer.slice(0, end);
            buffer = buffer.slice(end + 2);
            const lines = frame.split('\n');
            if (!lines.includes('event: murra')) continue;
            const data = lines
              .filter((l) => l.startsWith('data: '))
              .map((l) => l.slice(6))
              .join('\n');
            const event = JSON.parse(data) as MurraEvent;
            events.push(event);
            for (const w of [...waiters]) {
              if (w.match(event)) {
                waiters.splice(waiters.indexOf(w), 1);
                w.resolve(event);
              }
            }
          }
        }
      } catch {
        // aborted
      }
    })();
    return {
      events,
      waitFor(match, timeoutMs = 10000) {
        const seen = events.find(match);
        if (seen) return Promise.resolve(seen);
        return new Promise((resolve, reject) => {
          const timer = setTimeout(
            () =>
              reject(new Error(`no matching event; got ${events.map((e) => e.type).join(', ')}`)),
            timeoutMs,
          );
          waiters.push({
            match,
            resolve: (e) => {
              clearTimeout(timer);
              resolve(e);
            },
          });
        });
      },
      close: () => controller.abort(),
    };
  }
}
