// A small real HTTP service for unit tests of the front end's service calls: answers
// are programmed per method and path, every request is recorded. Never part of the app.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface SeenRequest {
  method: string;
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

export interface Reply {
  status?: number;
  body?: unknown;
  /** Answer after this many milliseconds. */
  delayMs?: number;
}

type Handler = (request: SeenRequest) => Reply | Promise<Reply>;

export interface TestService {
  url: string;
  requests: SeenRequest[];
  on(method: string, path: string, handler: Handler | Reply): void;
  reset(): void;
  close(): Promise<void>;
}

export async function startTestService(): Promise<TestService> {
  const routes = new Map<string, Handler>();
  const requests: SeenRequest[] = [];
  const server: Server = createServer((req, res) => {
    const cors = {
      'access-control-allow-origin': '*',
      'access-control-allow-headers': 'authorization, content-type, x-murra-workspace',
      'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors);
      res.end();
      return;
    }
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString('utf8')));
    req.on('end', async () => {
      const path = req.url ?? '/';
      const seen = { method: req.method ?? 'GET', path, headers: { ...req.headers }, body };
      requests.push(seen);
      const handler = routes.get(`${seen.method} ${path.split('?')[0]}`);
      const reply = handler ? await handler(seen) : { status: 404, body: { error: 'not_found' } };
      const send = () => {
        res.writeHead(reply.status ?? 200, { ...cors, 'content-type': 'application/json' });
        res.end(reply.body === undefined ? '' : JSON.stringify(reply.body));
      };
      if (reply.delayMs) setTimeout(send, reply.delayMs);
      else send();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = (server.address() as AddressInfo).port;
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    on(method, path, handler) {
      routes.set(`${method} ${path}`, typeof handler === 'function' ? handler : () => handler);
    },
    reset() {
      routes.clear();
      requests.length = 0;
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
