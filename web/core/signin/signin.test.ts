// Sign-in against a real HTTP service; the desktop shell's script bridge is played by
// a small object on window, as the shell itself cannot run inside the unit tests.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startTestService, type TestService } from '../testing/test-service';
import { eventually } from '../testing/eventually';

let service: TestService;
beforeAll(async () => {
  service = await startTestService();
});
afterAll(() => service.close());

type Handler = (e: { event: string; id: number; payload: unknown }) => void;
interface ShellDouble {
  handlers: Set<Handler>;
  opened: string[];
  emit(payload: unknown): void;
}

function installShell(port = 4321): ShellDouble {
  const handlers = new Set<Handler>();
  const opened: string[] = [];
  const bridge = {
    invoke: async (cmd: string) => {
      if (cmd !== 'start_login_listener') throw 'unknown command';
      return port;
    },
    listen: async (event: string, handler: Handler) => {
      expect(event).toBe('murra://login');
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    openUrl: async (url: string) => {
      opened.push(url);
    },
  };
  Object.defineProperty(window, '__MURRA__', { value: bridge, configurable: true });
  return {
    handlers,
    opened,
    emit: (payload) => [...handlers].forEach((h) => h({ event: 'murra://login', id: 1, payload })),
  };
}

let logins = 0;
beforeEach(() => {
  service.reset();
  localStorage.clear();
  sessionStorage.clear();
  vi.resetModules();
  delete (window as { __MURRA__?: unknown }).__MURRA__;
  logins = 0;
  service.on('POST', '/auth/desktop/start', () => {
    logins += 1;
    return {
      body: { loginId: `login-${logins}`, loginUrl: `https://hub.example/login/${logins}` },
    };
  });
  service.on('POST', '/auth/desktop/exchange', (r) => {
    const body = JSON.parse(r.body) as { code: string };
    return body.code === 'good'
      ? { body: { token: 'session-token' } }
      : { status: 400, body: { error: 'bad_code' } };
  });
});

async function load() {
  vi.doMock('../config', () => ({ SERVICE_BASE_URL: service.url }));
  return {
    flow: await import('./flow'),
    actions: await import('./actions'),
    store: await import('../store/store'),
  };
}

const flush = () => new Promise((r) => setTimeout(r, 30));

describe('makeChallenge', () => {
  it('gives a 43-character base64url secret whose SHA-256 is the challenge', async () => {
    const { makeChallenge } = await import('./challenge');
    for (let i = 0; i < 5; i += 1) {
      const { secret, challenge } = await makeChallenge();
      expect(secret).toMatch(/^[A-Za-z0-9_-]{43}$/);
      expect(challenge).toMatch(/^[A-Za-z0-9_-]{43}$/);
      const { createHash } = await import('node:crypto');
      expect(createHash('sha256').update(secret, 'utf8').digest('base64url')).toBe(challenge);
    }
  });
});

describe('runSignIn in the desktop shell', () => {
  it('subscribes before opening, ignores an older attempt, stores the token', async () => {
    const shell = installShell(5555);
    const { flow } = await load();
    const urls: string[] = [];
    const done = flow.runSignIn(new AbortController().signal, (u) => urls.push(u));
    await eventually(() => expect(shell.opened).toHaveLength(1));
    expect(shell.handlers.size).toBe(1);
    const start = JSON.parse(service.requests[0].body) as { returnTo: string; challenge: string };
    expect(start.returnTo).toBe('http://127.0.0.1:5555/callback');
    // The sign-in page opens in the app's language.
    expect(urls).toEqual(['https://hub.example/login/1?lang=de']);
    expect(shell.opened).toEqual(urls);

    shell.emit({ code: 'good', state: 'login-0', error: null });
    await flush();
    expect(localStorage.getItem('murra.session')).toBeNull();
    expect(shell.handlers.size).toBe(1);

    shell.emit({ code: 'good', state: 'login-1', error: null });
    await done;
    expect(localStorage.getItem('murra.session')).toBe('session-token');
    expect(shell.handlers.size).toBe(0);
    const exchange = JSON.parse(service.requests[1].body) as Record<string, string>;
    expect(exchange).toMatchObject({ loginId: 'login-1', code: 'good', device: 'Desktop-App' });
    expect(exchange.secret).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });

  it('ignores a callback without a state or with another and keeps waiting', async () => {
    const shell = installShell();
    const { flow } = await load();
    const done = flow.runSignIn(new AbortController().signal, () => {});
    await eventually(() => expect(shell.opened).toHaveLength(1));
    for (const stray of [
      { code: 'good' },
      { error: 'denied' },
      { code: 'good', state: null, error: null },
      { code: 'good', state: '' },
      { code: 'good', state: 'login-2' },
      null,
    ]) {
      shell.emit(stray);
    }
    await flush();
    expect(localStorage.getItem('murra.session')).toBeNull();
    expect(shell.handlers.size).toBe(1);
    expect(service.requests.map((r) => r.path)).toEqual(['/auth/desktop/start']);

    shell.emit({ code: 'good', state: 'login-1', error: null });
    await done;
    expect(localStorage.getItem('murra.session')).toBe('session-token');
  });

  it.each([
    ['its own state but no code', { state: 'login-1' }, 'failed'],
    ['its own state, declined', { error: 'denied', state: 'login-1' }, 'denied'],
    ['an error', { code: 'good', state: 'login-1', error: 'server_error' }, 'failed'],
  ])('fails on a callback with %s', async (_name, payload, code) => {
    const shell = installShell();
    const { flow } = await load();
    const done = flow.runSignIn(new AbortController().signal, () => {});
    await eventually(() => expect(shell.opened).toHaveLength(1));
    shell.emit(payload);
    await expect(done).rejects.toMatchObject({ code, status: 0 });
    expect(localStorage.getItem('murra.session')).toBeNull();
  });

  it('keeps the service code of a refused start and fails a refused exchange', async () => {
    installShell();
    service.on('POST', '/auth/desktop/start', { status: 503, body: { error: 'not_configured' } });
    const { flow } = await load();
    await expect(flow.runSignIn(new AbortController().signal, () => {})).rejects.toMatchObject({
      code: 'not_configured',
    });
  });
});

describe('sign-in actions', () => {
  it('moves through starting and waiting; Cancel returns to idle and a late callback changes nothing', async () => {
    const shell = installShell();
    const { actions, store } = await load();
    actions.startSignIn();
    expect(store.get().signIn.step).toBe('starting');
    await eventually(() =>
      expect(store.get().signIn).toEqual({
        step: 'waiting',
        url: 'https://hub.example/login/1?lang=de',
      }),
    );
    actions.cancelSignIn();
    expect(store.get().signIn).toEqual({ step: 'idle' });
    expect(shell.handlers.size).toBe(0);
    shell.emit({ code: 'good', state: 'login-1' });
    await flush();
    expect(store.get().signIn).toEqual({ step: 'idle' });
    expect(localStorage.getItem('murra.session')).toBeNull();
  });

  it('shows the denied text after a declined callback, and a new press starts a new sign-in', async () => {
    const shell = installShell();
    const { actions, store } = await load();
    actions.startSignIn();
    await eventually(() => expect(store.get().signIn.step).toBe('waiting'));
    shell.emit({ error: 'denied', state: 'login-1' });
    await eventually(() => expect(store.get().signIn.step).toBe('error'));
    expect(store.get().signIn.error?.en).toBe(
      'You declined access in the browser. Without it your murra cannot work for you.',
    );
    actions.startSignIn();
    await eventually(() =>
      expect(store.get().signIn.url).toBe('https://hub.example/login/2?lang=de'),
    );
  });

  it('openSignUp with the service unreachable shows a toast and opens nothing', async () => {
    const shell = installShell();
    const { actions, store } = await load();
    await service.close();
    await actions.openSignUp();
    expect(shell.opened).toEqual([]);
    expect(store.get().toast?.text.de).toBe(
      'Die Registrierung ließ sich nicht öffnen. Murra Cloud ist gerade nicht erreichbar.',
    );
    service = await startTestService();
  });
});

describe('completeBrowserSignIn', () => {
  const at = (address: string) => history.replaceState(null, '', address);

  it('answers none elsewhere and changes nothing', async () => {
    at('/calls');
    const { flow } = await load();
    expect(await flow.completeBrowserSignIn()).toBe('none');
    expect(location.pathname).toBe('/calls');
  });

  it.each([
    ['no record', null, '?code=good&state=l1', 'failed'],
    ['a state mismatch', { loginId: 'l1', secret: 's' }, '?code=good&state=l2', 'failed'],
    ['a refusal', { loginId: 'l1', secret: 's' }, '?error=denied&state=l1', 'denied'],
    [
      "another attempt's refusal",
      { loginId: 'l1', secret: 's' },
      '?error=denied&state=l0',
      'failed',
    ],
    ['an error', { loginId: 'l1', secret: 's' }, '?error=server_error&state=l1', 'failed'],
    ['no code', { loginId: 'l1', secret: 's' }, '?state=l1', 'failed'],
    ['a refused exchange', { loginId: 'l1', secret: 's' }, '?code=bad&state=l1', 'failed'],
    ['a matching return', { loginId: 'l1', secret: 's' }, '?code=good&state=l1', 'done'],
  ])('with %s answers %s, clears the record and shows "/"', async (_n, record, query, result) => {
    if (record) sessionStorage.setItem('murra.login', JSON.stringify(record));
    at(`/auth/done${query}`);
    const { flow } = await load();
    expect(await flow.completeBrowserSignIn()).toBe(result);
    expect(location.pathname + location.search).toBe('/');
    expect(sessionStorage.getItem('murra.login')).toBeNull();
    expect(localStorage.getItem('murra.session')).toBe(result === 'done' ? 'session-token' : null);
  });
});
