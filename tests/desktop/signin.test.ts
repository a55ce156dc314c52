// The sign-in bridge in the real desktop binary: the page asks for a loopback port, a real
// HTTP client plays the browser's callback, and the page receives murra://login.
import { request } from 'node:http';
import { connect } from 'node:net';
import { describe, expect, it } from 'vitest';
import { withApp, waitFor, type AppSession } from './harness';

interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

interface LoginReturn {
  code: string | null;
  state: string | null;
  error: string | null;
}

function get(port: number, path: string): Promise<Answer> {
  return new Promise((done, fail) => {
    const call = request({ host: '127.0.0.1', port, path, agent: false }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk: string) => (body += chunk));
      response.on('end', () =>
        done({ status: response.statusCode ?? 0, headers: response.headers, body }),
      );
    });
    call.on('error', fail);
    call.end();
  });
}

function refuses(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      done(false);
    });
    socket.once('error', (error: NodeJS.ErrnoException) => done(error.code === 'ECONNREFUSED'));
  });
}

/** Subscribes the page to murra://login (once) and starts a listener; answers its port. */
async function startListener(app: AppSession): Promise<number> {
  const port = await app.executeAsync<number | { __error: unknown }>(`
    if (!window.__logins) {
      window.__logins = [];
      await window.__MURRA__.listen('murra://login', (event) => window.__logins.push(event.payload));
    }
    return await window.__MURRA__.invoke('start_login_listener', {});`);
  if (typeof port !== 'number')
    throw new Error(`start_login_listener failed: ${JSON.stringify(port)}`);
  return port;
}

const logins = (app: AppSession) => app.execute<LoginReturn[]>('return window.__logins;');

describe('sign-in bridge', () => {
  it('hands the callback to the page and serves the browser its page', async () => {
    await withApp(async (app) => {
      const port = await startListener(app);
      expect(port).toBeGreaterThan(0);

      // An idle local connection stays open throughout and holds nothing up.
      const idle = connect(port, '127.0.0.1').on('error', () => {});
      await new Promise((done) => idle.once('connect', done));

      // Another path, and stray callbacks without a state: refused, the sign-in keeps waiting.
      for (const path of [
        '/favicon.ico',
        '/callback',
        '/callback?code=stray',
        '/callback?error=x',
      ]) {
        const refused = await get(port, path);
        expect(refused.status, path).toBe(404);
        expect(refused.headers['content-length']).toBe('0');
        expect(refused.body).toBe('');
      }

      const answer = await get(port, '/callback?code=c%2B1&state=L1+x&error=');
      expect(answer.status).toBe(200);
      expect(answer.headers['content-type']).toBe('text/html; charset=utf-8');
      expect(answer.headers['cache-control']).toBe('no-store');
      expect(answer.headers['referrer-policy']).toBe('no-referrer');
      expect(Number(answer.headers['content-length'])).toBe(Buffer.byteLength(answer.body));
      expect(answer.body).toContain('<h1>Zurück zur App</h1>');
      expect(answer.body).toContain('You can close this window and return to Orvex Murra.');

      const received = await waitFor(
        async () => ((await logins(app)).length > 0 ? logins(app) : null),
        {
          what: 'the murra://login event',
        },
      );
      expect(received).toEqual([{ code: 'c+1', state: 'L1 x', error: null }]);
      await waitFor(() => refuses(port), { what: 'the port to be closed' });
      idle.destroy();
    });
  });

  it('runs two listeners independently', async () => {
    await withApp(async (app) => {
      const first = await startListener(app);
      const second = await startListener(app);
      expect(second).not.toBe(first);

      expect((await get(second, '/callback?error=denied&state=B')).status).toBe(200);
      await waitFor(async () => (await logins(app)).length === 1, { what: 'the first event' });
      expect(await logins(app)).toEqual([{ code: null, state: 'B', error: 'denied' }]);
      expect(await refuses(first)).toBe(false);

      expect((await get(first, '/callback?code=%e2%82%ac&state=A')).status).toBe(200);
      await waitFor(async () => (await logins(app)).length === 2, { what: 'the second event' });
      expect((await logins(app))[1]).toEqual({ code: '€', state: 'A', error: null });
    });
  });
});
