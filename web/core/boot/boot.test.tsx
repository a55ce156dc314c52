// Bootstrap, reset, switching and start-up against a real HTTP service.
import { cleanup, render, screen } from '@testing-library/preact';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startTestService, type TestService } from '../testing/test-service';
import { eventually } from '../testing/eventually';

let service: TestService;
beforeAll(async () => {
  service = await startTestService();
});
afterAll(() => service.close());

const snapshot = (over: Record<string, unknown> = {}) => ({
  workspace: { id: 'w1', name: 'Studio', timeZone: 'Europe/Lisbon' },
  role: 'member',
  me: 'p1',
  workspaces: [{ id: 'w1', name: 'Studio', role: 'member' }],
  people: [{ id: 'p1', name: 'Ada Lind', role: 'member', initials: 'AL' }],
  bots: [{ id: 'b1', name: 'Kit', shape: 'blob', color: '#6f95ff', status: 'working' }],
  chats: [
    { id: 'c1', kind: 'bot', title: { de: 'Kit', en: 'Kit' }, members: ['b1', 'p1'], unread: 9 },
    { id: 'c2', kind: 'group', title: { de: 'Team', en: 'Team' }, members: ['p1'] },
  ],
  messages: [
    {
      id: 'm1',
      chatId: 'c1',
      author: 'b1',
      kind: 'text',
      text: { de: 'Hallo', en: 'Hallo' },
      at: '2026-12-16T09:05:00Z',
    },
  ],
  calls: [{ id: 'k1', botId: 'b1', state: 'done', transcript: [] }],
  routines: [],
  computers: [],
  invites: [],
  keys: [],
  ...over,
});

let mods: Awaited<ReturnType<typeof load>>;
async function load() {
  vi.doMock('../config', () => ({ SERVICE_BASE_URL: service.url }));
  return {
    ws: await import('./workspace'),
    store: await import('../store/store'),
    apply: await import('../events/apply'),
  };
}

beforeEach(async () => {
  service.reset();
  localStorage.clear();
  vi.resetModules();
  history.replaceState(null, '', '/');
  service.on('GET', '/api/events', { status: 503 });
  mods = await load();
  mods.ws.installSessionExpiredHandler();
});
afterEach(() => {
  mods.ws.resetWorkspace('signed-out');
  cleanup();
  vi.useRealTimers();
});

const bootstraps = () => service.requests.filter((r) => r.path === '/api/bootstrap').length;

describe('loadWorkspace', () => {
  it('fills the store, carries unread and transcripts over and opens one stream', async () => {
    localStorage.setItem('murra.session', 't');
    service.on('GET', '/api/bootstrap', { body: snapshot() });
    const { ws, store } = mods;
    await ws.loadWorkspace();
    let s = store.get();
    expect(s.phase).toBe('ready');
    expect(s.workspace).toMatchObject({ id: 'w1', role: 'member' });
    expect(localStorage.getItem('murra.workspace')).toBe('w1');
    expect(s.chats.map((c) => c.unread)).toEqual([0, 0]);
    expect(s.bots[0].statusText.de).toBe('arbeitet');
    expect(s.messages.get('m1')).toMatchObject({ sentAt: '2026-12-16T09:05:00Z' });
    expect(s.hubWrite).toBe(true);
    expect(s.botsUseHub).toBe(false);
    expect(s.vault).toEqual([]);
    expect(s.spend).toBeNull();

    // Three unread in c1 and a loaded transcript survive a reconnect bootstrap.
    store.update((st) => ({
      chats: st.chats.map((c) => (c.id === 'c1' ? { ...c, unread: 3 } : c)),
      calls: st.calls.map((c) => ({
        ...c,
        transcript: [{ who: 'bot', text: { de: 'Hi', en: 'Hi' } }],
      })),
    }));
    service.on('GET', '/api/bootstrap', {
      body: snapshot({
        chats: [
          { id: 'c1', kind: 'bot', title: { de: 'Kit', en: 'Kit' }, members: ['b1', 'p1'] },
          { id: 'c3', kind: 'group', title: { de: 'Neu', en: 'New' }, members: ['p1'], unread: 4 },
        ],
        hubWrite: false,
        botsUseHub: true,
      }),
    });
    await ws.loadWorkspace();
    s = store.get();
    expect(s.chats.map((c) => [c.id, c.unread])).toEqual([
      ['c1', 3],
      ['c3', 0],
    ]);
    expect(s.calls[0].transcript).toHaveLength(1);
    expect(s.hubWrite).toBe(false);
    expect(s.botsUseHub).toBe(true);
    await eventually(() =>
      expect(service.requests.filter((r) => r.path === '/api/events').length).toBeGreaterThan(0),
    );
    expect(service.requests.filter((r) => r.path === '/api/events')).toHaveLength(1);
  });

  it.each([
    ['an owner in Europe/Berlin', 'owner', 'Europe/Berlin', 1],
    ['a member in Europe/Berlin', 'member', 'Europe/Berlin', 0],
    ['an owner already elsewhere', 'owner', 'Asia/Tokyo', 0],
  ])('sends the device time zone for %s (%s, %s): %s PATCH', async (_n, role, zone, patches) => {
    const tz = process.env.TZ;
    process.env.TZ = 'America/New_York';
    localStorage.setItem('murra.session', 't');
    service.on('GET', '/api/bootstrap', {
      body: snapshot({ role, workspace: { id: 'w1', name: 'Studio', timeZone: zone } }),
    });
    service.on('PATCH', '/api/workspace', { body: {} });
    await mods.ws.loadWorkspace();
    const sent = () => service.requests.filter((r) => r.method === 'PATCH');
    if (patches) {
      await eventually(() => expect(mods.store.get().workspace?.timeZone).toBe('America/New_York'));
      expect(JSON.parse(sent()[0].body)).toEqual({ timeZone: 'America/New_York' });
    } else {
      await new Promise((r) => setTimeout(r, 300));
    }
    expect(sent()).toHaveLength(patches);
    process.env.TZ = tz;
  });

  it('retries every 5 s while the service fails, and stops on a 401', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    localStorage.setItem('murra.session', 't');
    service.on('GET', '/api/bootstrap', { status: 502 });
    const { ws, store } = mods;
    store.update(() => ({ phase: 'loading' }));
    await ws.loadWorkspace();
    expect(store.get().link).toBe('offline');
    expect(bootstraps()).toBe(1);
    await vi.advanceTimersByTimeAsync(4900);
    expect(bootstraps()).toBe(1);
    await vi.advanceTimersByTimeAsync(100);
    await eventually(() => expect(bootstraps()).toBe(2));
    service.on('GET', '/api/bootstrap', { status: 401, body: { error: 'unauthorized' } });
    await vi.advanceTimersByTimeAsync(5000);
    await eventually(() => expect([bootstraps(), store.get().phase]).toEqual([3, 'signed-out']));
    expect(bootstraps()).toBe(3);
    expect(localStorage.getItem('murra.session')).toBeNull();
    expect(store.get().toast?.text.en).toBe('Your session has ended. Please sign in again.');
    await vi.advanceTimersByTimeAsync(15000);
    expect(bootstraps()).toBe(3);
  });

  it('drops an answer that arrives after the workspace was reset', async () => {
    localStorage.setItem('murra.session', 't');
    service.on('GET', '/api/bootstrap', { body: snapshot(), delayMs: 80 });
    const pending = mods.ws.loadWorkspace();
    mods.ws.resetWorkspace('signed-out');
    await pending;
    expect(mods.store.get().phase).toBe('signed-out');
    expect(mods.store.get().bots).toEqual([]);
  });
});

describe('workspace changes', () => {
  it('switching to the current workspace does nothing; another one reloads', async () => {
    localStorage.setItem('murra.session', 't');
    service.on('GET', '/api/bootstrap', { body: snapshot() });
    const { ws, store } = mods;
    await ws.loadWorkspace();
    ws.switchWorkspace('w1');
    expect(store.get().phase).toBe('ready');
    expect(bootstraps()).toBe(1);
    service.on('GET', '/api/bootstrap', (r) => ({
      body: snapshot({ workspace: { id: String(r.headers['x-murra-workspace']), name: 'Zwei' } }),
    }));
    ws.switchWorkspace('w2');
    expect(store.get().phase).toBe('loading');
    expect(store.get().bots).toEqual([]);
    await eventually(() => expect(store.get().workspace?.id).toBe('w2'));
  });

  it('joining stores the workspace, reloads and welcomes; a failed join changes nothing', async () => {
    localStorage.setItem('murra.session', 't');
    service.on('GET', '/api/bootstrap', { body: snapshot() });
    const { ws, store } = mods;
    await ws.loadWorkspace();
    service.on('POST', '/api/invites/join', { status: 404, body: { error: 'invalid_code' } });
    await expect(ws.joinWorkspace('nope')).rejects.toMatchObject({ code: 'invalid_code' });
    expect(store.get().workspace?.id).toBe('w1');
    service.on('POST', '/api/invites/join', { body: { workspace: { id: 'w7', name: 'Werk' } } });
    await ws.joinWorkspace('abc');
    expect(localStorage.getItem('murra.workspace')).toBe('w7');
    expect(store.get().toast?.text).toEqual({
      de: 'Willkommen in „Werk“.',
      en: 'Welcome to "Werk".',
    });
  });

  it('signing out forgets token and workspace even when the logout call fails', async () => {
    localStorage.setItem('murra.session', 't');
    localStorage.setItem('murra.workspace', 'w1');
    service.on('POST', '/auth/logout', { status: 500 });
    await mods.ws.signOut();
    expect(localStorage.getItem('murra.session')).toBeNull();
    expect(localStorage.getItem('murra.workspace')).toBeNull();
    expect(mods.store.get().phase).toBe('signed-out');
  });

  it('an expired session while signed out does nothing more', async () => {
    const { ws, store } = mods;
    store.update(() => ({ phase: 'signed-out' }));
    ws.handleSessionExpired();
    expect(store.get().toast).toBeNull();
  });
});

describe('root view', () => {
  it('replaces a deep path by "/" while signed out and shows the sign-in screen', async () => {
    history.pushState(null, '', '/calls?new=1');
    const length = history.length;
    const { RootView } = await import('./RootView');
    mods.store.update(() => ({ phase: 'signed-out' }));
    render(<RootView />);
    expect(screen.getByText('Deine Murra wartet auf dich')).toBeTruthy();
    expect(location.pathname).toBe('/');
    expect(history.length).toBe(length);
  });

  it('shows the offline loading screen and signs out from it', async () => {
    const { RootView } = await import('./RootView');
    mods.store.update(() => ({ phase: 'loading', link: 'offline' }));
    render(<RootView />);
    expect(screen.getByText('Murra Cloud ist gerade nicht erreichbar')).toBeTruthy();
    screen.getByText('Abmelden').click();
    await eventually(() => expect(mods.store.get().phase).toBe('signed-out'));
  });

  it('shows a route without a built screen as its title only', async () => {
    const { RootView } = await import('./RootView');
    const { AREAS } = await import('./areas');
    const unbuilt = AREAS.flatMap((a) => a.routes).find((r) => !r.screen && !r.path.includes(':'));
    if (!unbuilt) return; // every screen is built
    history.replaceState(null, '', unbuilt.path);
    mods.store.update(() => ({ phase: 'ready' }));
    render(<RootView />);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(unbuilt.title.de);
  });
});

describe('matchRoute', () => {
  it.each([
    ['/', 'home', {}],
    ['/chat/c%2F1', 'chat', { id: 'c/1' }],
    ['/bots/new', 'newBot', {}],
    ['/bots/b1', 'bot', { id: 'b1' }],
    ['/bots', 'bots', {}],
    ['/nowhere/at/all', 'home', {}],
    ['/chat/', 'home', {}],
  ])('%s shows %s', async (path, name, params) => {
    const { matchRoute } = await import('./routes');
    expect(matchRoute(path)).toMatchObject({ route: { name }, params });
  });
});
