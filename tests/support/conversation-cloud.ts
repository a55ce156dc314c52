// A real murra-cloud process (started by the shared helper: test control on, fresh data folder,
// free port) and calls to it over HTTP: seeded accounts, JSON calls and live event streams.
// Used by the chat, bot, key, spend and reply suites.
import { startCloud, type Cloud } from './cloud';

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

export class TestCloud {
  private constructor(private readonly cloud: Cloud) {}

  /** A cloud on a free port with a fresh data folder; `env` is added to its environment. */
  static async start(env: Record<string, string> = {}): Promise<TestCloud> {
    return new TestCloud(await startCloud({ port: 0, env }));
  }

  get url(): string {
    return this.cloud.url;
  }

  get dataDir(): string {
    return this.cloud.dataDir;
  }

  /** Everything the program wrote so far. */
  get output(): string[] {
    return [this.cloud.log()];
  }

  /** Ends the program and removes its data folder. */
  stop(): Promise<void> {
    return this.cloud.dispose();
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
