// @vitest-environment node
import { createServer, type ServerResponse, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { eventually } from '../testing/eventually';

const memory = new Map<string, string>();
vi.stubGlobal('localStorage', {
  getItem: (k: string) => memory.get(k) ?? null,
  setItem: (k: string, v: string) => void memory.set(k, v),
  removeItem: (k: string) => void memory.delete(k),
});

let server: Server;
let port = 0;
let handle: (res: ServerResponse, n: number) => void = () => {};
let requests: { headers: Record<string, unknown> }[] = [];
beforeAll(async () => {
  server = createServer((req, res) => {
    requests.push({ headers: { ...req.headers } });
    handle(res, requests.length);
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  port = (server.address() as AddressInfo).port;
});
afterAll(() => {
  server.closeAllConnections();
  return new Promise<void>((r) => server.close(() => r()));
});
beforeEach(() => {
  memory.clear();
  requests = [];
  vi.resetModules();
});
afterEach(() => vi.useRealTimers());

async function load() {
  vi.doMock('../config', () => ({ SERVICE_BASE_URL: `http://127.0.0.1:${port}` }));
  const stream = await import('./stream');
  const client = await import('../api/client');
  return { ...stream, ...client };
}

describe('openEventStream over a real socket', () => {
  it('delivers frames, reports the link and runs one bootstrap after a reconnection', async () => {
    memory.set('murra.session', 'tok');
    memory.set('murra.workspace', 'w1');
    handle = (res, n) => {
      res.writeHead(200, { 'content-type': 'text/event-stream' });
      res.write('event: murra\ndata: {"type":"one",');
      setTimeout(() => {
        res.write(`"n":${n}}\n\nevent: murra\ndata: {"type":"two"}\n\n`);
        // The first connection ends normally, which counts as a dropped connection.
        if (n === 1) res.end();
      }, 20);
    };
    const { openEventStream } = await load();
    const events: unknown[] = [];
    const links: boolean[] = [];
    const reconnect = vi.fn();
    const stop = openEventStream(
      (e) => {
        events.push(e);
        if (e.type === 'two' && events.length === 2) throw new Error('handler fault is swallowed');
      },
      reconnect,
      (online) => links.push(online),
    );
    await eventually(() => expect(events).toHaveLength(4));
    stop();
    expect(events).toEqual([
      { type: 'one', n: 1 },
      { type: 'two' },
      { type: 'one', n: 2 },
      { type: 'two' },
    ]);
    expect(links).toEqual([true, false, true]);
    expect(reconnect).toHaveBeenCalledTimes(1);
    expect(requests[0].headers).toMatchObject({
      authorization: 'Bearer tok',
      'x-murra-workspace': 'w1',
    });
  });

  it('ends for good on 401, signing out even without a stored token', async () => {
    handle = (res) => {
      res.writeHead(401);
      res.end();
    };
    const { openEventStream, setSessionExpiredHook } = await load();
    const expired = vi.fn();
    setSessionExpiredHook(expired);
    const links: boolean[] = [];
    openEventStream(
      () => {},
      vi.fn(),
      (o) => links.push(o),
    );
    await eventually(() => expect(expired).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 1300));
    expect(requests).toHaveLength(1);
    expect(requests[0].headers.authorization).toMatch(/^Bearer ?$/);
    expect(links).toEqual([]);
  });
});

describe('back-off', () => {
  it('waits 1, 2, 4, 8, then 15 s, and 1 s again after a success', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let attempts = 0;
    let succeedOn = 7;
    vi.stubGlobal('fetch', async () => {
      attempts += 1;
      if (attempts === succeedOn) {
        // A connection that opens and ends at once.
        return new Response('', { status: 200 });
      }
      return new Response(null, { status: 503 });
    });
    const { openEventStream, backoffMs } = await load();
    expect([1, 2, 3, 4, 5, 6].map(backoffMs)).toEqual([1000, 2000, 4000, 8000, 15000, 15000]);
    const stop = openEventStream(
      () => {},
      vi.fn(),
      () => {},
    );
    const waits: number[] = [];
    const step = async () => {
      const before = attempts;
      let waited = 0;
      while (attempts === before) {
        await vi.advanceTimersByTimeAsync(500);
        waited += 500;
      }
      waits.push(waited);
    };
    await vi.advanceTimersByTimeAsync(0);
    for (let i = 0; i < 8; i += 1) await step();
    stop();
    // Attempt 7 connects, its end counts as a failure after a success: 1 s again.
    expect(waits).toEqual([1000, 2000, 4000, 8000, 15000, 15000, 1000, 2000]);
    succeedOn = 0;
    vi.unstubAllGlobals();
  });
});
