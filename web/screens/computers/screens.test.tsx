import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { storeWorkspaceId } from '../../core/api';
import { resetWorkspace } from '../../core/boot/workspace';
import { appendTerminalLine, get, update } from '../../core/store';
import type { BrowserState, Computer } from '../../core/store/types';
import { testBot, testPerson, testWorkspace } from '../../core/testing/fixtures';
import { clearToast } from '../../core/toast/toast';
import { installBridge, type ScriptedBridge } from './bridge-script';
import { ComputersScreen } from './ComputersScreen';
import { ConnectDialog } from './ConnectDialog';
import { refreshLocalRunners } from './local-runners';
import { actOnBrowser } from './operations';
import { RemoteBrowser } from './RemoteBrowser';
import { TerminalView } from './TerminalView';

const PC = 'pc_aaaaaaaaaaaaaaaaaaaa';
const computer = (extra: Partial<Computer> = {}): Computer => ({
  id: PC,
  name: 'Werkbank',
  status: 'offline',
  createdBy: 'p1',
  lastSeen: null,
  ...extra,
});

function seed(me: string, role: 'owner' | 'member', computers: Computer[]) {
  update(() =>
    testWorkspace(me, {
      phase: 'ready',
      workspace: { id: 'ws1', name: 'Studio', role },
      people: [testPerson('p1', 'Olga Owner', 'owner'), testPerson('p2', 'Max Member')],
      bots: [{ ...testBot('b1', 'Ada', { computerId: PC }), statusText: { de: '', en: '' } }],
      computers,
    }),
  );
}

type Route = (body: unknown) => { status?: number; body?: unknown } | Promise<never>;

/** The service as `fetch` sees it: answers by "METHOD path", every request recorded. */
function service(routes: Record<string, Route>) {
  const seen: string[] = [];
  vi.spyOn(globalThis, 'fetch').mockImplementation(async (input, init) => {
    const key = `${init?.method ?? 'GET'} ${new URL(String(input)).pathname}`;
    seen.push(key);
    const route = routes[key];
    if (!route) return new Response('{"error":"not_found"}', { status: 404 });
    const reply = await route(init?.body ? JSON.parse(String(init.body)) : undefined);
    if (reply.body instanceof Blob) return new Response(reply.body, { status: reply.status });
    return new Response(JSON.stringify(reply.body ?? {}), {
      status: reply.status ?? 200,
      headers: { 'content-type': 'application/json' },
    });
  });
  return seen;
}

let bridge: ScriptedBridge | null = null;
beforeEach(() => {
  localStorage.setItem('murra.session', 'mst_test');
  storeWorkspaceId('ws1');
});
afterEach(async () => {
  cleanup();
  clearToast();
  vi.restoreAllMocks();
  bridge?.remove();
  bridge = null;
  await refreshLocalRunners();
  resetWorkspace('signed-out');
  localStorage.clear();
});

const showScreen = () => render(<ComputersScreen params={{}} query={new URLSearchParams()} />);

async function withLocalRunner(status: Record<string, unknown>) {
  bridge = installBridge();
  bridge.answers.set('runner_local', () => [[PC, 'exited']]);
  bridge.answers.set('runner_status', () => status);
  await refreshLocalRunners();
  return bridge;
}

describe('computers screen', () => {
  it('a member who did not connect the offline local computer gets no "Start here" and no menu', async () => {
    await withLocalRunner({ running: true });
    seed('p2', 'member', [computer()]);
    showScreen();
    expect(screen.getByText(/auf diesem PC/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Hier starten' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Mehr zu Werkbank' })).toBeNull();
    expect(
      screen.getByText('Ada kann hier gerade nichts ausführen. Im Chat arbeiten sie weiter.'),
    ).toBeTruthy();
  });

  it.each([
    ['podman', 'Podman'],
    ['docker', 'Docker'],
  ])('"Start here" with %s stopped starts the engine and names it', async (engine, name) => {
    const b = await withLocalRunner({ engine, installed: true, running: false });
    b.answers.set('runner_start_engine', () => null);
    seed('p1', 'owner', [computer()]);
    showScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Hier starten' }));
    await waitFor(() =>
      expect(get().toast?.text.de).toBe(
        `${name} startet. Der Runner kommt danach von selbst; sonst klick noch einmal auf „Hier starten“.`,
      ),
    );
  });

  it('"Start here" with the engine running resumes the container; a failure shows its output', async () => {
    const b = await withLocalRunner({ engine: 'docker', installed: true, running: true });
    const resumed: unknown[] = [];
    b.answers.set('runner_resume', (args) => {
      resumed.push(args);
      throw { code: 'start_failed', detail: 'Error: no such volume' };
    });
    seed('p1', 'owner', [computer()]);
    showScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Hier starten' }));
    await waitFor(() =>
      expect(get().toast?.text.de).toBe(
        'Docker hat den Runner nicht gestartet. Die Ausgabe unten nennt den Grund. Error: no such volume',
      ),
    );
    expect(resumed).toEqual([{ computerId: PC }]);
  });

  it.each([
    [200, ['DELETE', 'runner_remove']],
    [500, ['DELETE']],
  ])(
    'removing a local computer answered %i removes the container only after the service',
    async (status, order) => {
      const b = await withLocalRunner({ running: true });
      const steps: string[] = [];
      b.answers.set('runner_remove', () => (steps.push('runner_remove'), true));
      service({
        [`DELETE /api/computers/${PC}`]: () => (steps.push('DELETE'), { status, body: {} }),
      });
      seed('p1', 'owner', [computer()]);
      showScreen();
      fireEvent.click(screen.getByRole('button', { name: 'Mehr zu Werkbank' }));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Entfernen' }));
      expect(
        screen.getByRole('alertdialog', { name: 'Werkbank entfernen?' }).textContent,
      ).toContain('Ada verliert den Rechner, und die App entfernt den Container auf diesem PC.');
      fireEvent.click(screen.getByRole('button', { name: 'Rechner entfernen' }));
      await waitFor(() => expect(steps).toEqual(order));
      await waitFor(() => expect(get().toast).not.toBeNull());
      if (status === 200) {
        expect(get().computers).toEqual([]);
        expect(get().bots[0].computerId).toBe('');
      } else {
        expect(get().computers).toHaveLength(1);
        expect(get().bots[0].computerId).toBe(PC);
      }
    },
  );

  it('a rename shows at once, a refusal puts the name back, a blank one changes nothing', async () => {
    const seen = service({
      [`PATCH /api/computers/${PC}`]: () => ({ status: 500, body: { error: 'failed' } }),
    });
    seed('p1', 'owner', [computer({ status: 'online' })]);
    showScreen();
    const rename = async (text: string) => {
      fireEvent.click(screen.getByRole('button', { name: 'Mehr zu Werkbank' }));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Umbenennen' }));
      fireEvent.input(screen.getByLabelText('Name'), { target: { value: text } });
      fireEvent.click(screen.getByRole('button', { name: 'Sichern' }));
    };
    await rename('   ');
    expect(seen).toEqual([]);
    await rename(' Labor ');
    expect(get().computers[0].name).toBe('Labor');
    await waitFor(() => expect(get().computers[0].name).toBe('Werkbank'));
    expect(get().toast?.text.de).toBe('Nicht gespeichert.');
    expect(seen).toEqual([`PATCH /api/computers/${PC}`]);
  });

  it('shows the empty state and, in a browser, never asks the shell', () => {
    seed('p1', 'owner', []);
    showScreen();
    expect(screen.getByText('Noch kein Rechner verbunden')).toBeTruthy();
    expect(
      screen.getByText('Hier arbeiten deine Bots: in Docker auf euren eigenen Geräten.'),
    ).toBeTruthy();
  });
});

describe('terminal view', () => {
  it('shows commands, errors and vault markers, and keeps the latest 400 lines', () => {
    seed('p1', 'owner', [
      computer({ status: 'online', os: 'Linux', host: { de: 'Kiste', en: 'Box' } }),
    ]);
    const { container } = render(<TerminalView computerId={PC} height={300} />);
    expect(screen.getByText(/^Bereit\./)).toBeTruthy();
    act(() => {
      appendTerminalLine(PC, { jobId: 'j1', stream: 'cmd', data: 'echo $TOKEN   ' });
      appendTerminalLine(PC, { jobId: 'j1', stream: 'out', data: 'key=[TRESOR:API_KEY] ok\n' });
      appendTerminalLine(PC, { jobId: 'j1', stream: 'err', data: 'warn [TRESOR:1X]\n' });
      appendTerminalLine(PC, { jobId: 'j2', stream: 'cmd', data: 'ls' });
      appendTerminalLine(PC, { jobId: 'j2', stream: 'err', data: 'ls: denied\n' });
    });
    const box = screen.getByRole('log', { name: 'Terminal von Werkbank' });
    expect(box.textContent).toBe(
      '$ echo $TOKEN\nkey=[TRESOR:API_KEY] ok\nwarn [TRESOR:1X]\n\n$ ls\nls: denied\n',
    );
    expect([...container.querySelectorAll('.pc-marker')].map((m) => m.textContent)).toEqual([
      '[TRESOR:API_KEY]',
    ]);
    expect([...container.querySelectorAll('.pc-line--err')].map((l) => l.textContent)).toEqual([
      'warn [TRESOR:1X]\n',
      'ls: denied\n',
    ]);
    act(() => {
      for (let i = 1; i <= 401; i++)
        appendTerminalLine(PC, { jobId: 'j3', stream: 'out', data: `line ${i}\n` });
    });
    const lines = container.querySelectorAll('.pc-line');
    expect(lines).toHaveLength(400);
    expect(lines[0].textContent).toBe('line 2\n');
    fireEvent.click(screen.getByRole('button', { name: 'Ausgabe leeren' }));
    expect(get().terminal.get(PC)).toEqual([]);
  });
});

describe('remote browser', () => {
  const inControl: BrowserState = {
    frame: { url: 'http://127.0.0.1:9/form', title: 'Form', at: 1, by: { kind: 'bot', id: 'b1' } },
    control: { accountId: 'p1', name: 'Olga Owner' },
    maySteer: true,
  };
  const setBrowser = (state: BrowserState) =>
    update((s) => ({ browser: new Map(s.browser).set(PC, state) }));

  it('sends the corner click as 1279, 799 and a bare address with https://', async () => {
    seed('p1', 'owner', [computer({ status: 'online' })]);
    setBrowser(inControl);
    const acts: unknown[] = [];
    service({
      [`GET /api/computers/${PC}/browser/frame`]: () => ({ body: new Blob(['png']) }),
      [`POST /api/computers/${PC}/browser/act`]: (body) => (acts.push(body), { body: inControl }),
    });
    const { container } = render(<RemoteBrowser computerId={PC} />);
    const area = container.querySelector('.pc-rb__area') as HTMLElement;
    area.getBoundingClientRect = () => ({ left: 10, top: 20, width: 640, height: 400 }) as DOMRect;
    fireEvent.click(area, { clientX: 650, clientY: 420 });
    await waitFor(() => expect(acts).toHaveLength(1));
    await waitFor(() => expect(container.querySelector('.pc-rb__badge')).toBeNull());
    fireEvent.input(screen.getByLabelText('Adresse'), { target: { value: ' example.org/a ' } });
    fireEvent.submit(screen.getByLabelText('Adresse').closest('form') as HTMLFormElement);
    await waitFor(() => expect(acts).toHaveLength(2));
    expect(acts).toEqual([
      { action: 'click', x: 1279, y: 799 },
      { action: 'open', url: 'https://example.org/a' },
    ]);
  });

  it('someone else steering is named by first name; no state shows no controls', () => {
    seed('p2', 'member', [computer({ status: 'online' })]);
    service({});
    const { rerender } = render(<RemoteBrowser computerId={PC} />);
    expect(screen.queryByRole('button', { name: 'Steuerung übernehmen' })).toBeNull();
    act(() => setBrowser({ ...inControl, maySteer: false }));
    rerender(<RemoteBrowser computerId={PC} />);
    expect(
      screen.getByText('Olga steuert den Browser gerade. Die Bots warten so lange.'),
    ).toBeTruthy();
  });

  it.each([
    [409, 'control', 'Jemand anderes steuert den Browser gerade.'],
    [
      403,
      'control',
      'Übernehmen kann den Browser nur, wer den Rechner verbunden hat, oder ein Admin.',
    ],
    [409, 'act', 'Deine Steuerung ist abgelaufen. Übernimm den Browser noch einmal.'],
    [502, 'act', 'Der Browser hat nicht geantwortet. Läuft der Rechner?'],
  ])('a %i for %s reads its toast and reloads the state', async (status, what, toast) => {
    seed('p1', 'owner', [computer({ status: 'online' })]);
    const seen = service({
      [`POST /api/computers/${PC}/browser/${what}`]: () => ({
        status,
        body: { error: status === 409 && what === 'act' ? 'not_in_control' : 'failed' },
      }),
      [`GET /api/computers/${PC}/browser`]: () => ({
        body: { frame: null, control: null, maySteer: true },
      }),
    });
    if (what === 'act') {
      expect(await actOnBrowser(PC, { action: 'back' })).toBe(false);
    } else {
      setBrowser({ frame: null, control: null, maySteer: true });
      render(<RemoteBrowser computerId={PC} />);
      fireEvent.click(screen.getByRole('button', { name: 'Steuerung übernehmen' }));
    }
    await waitFor(() => expect(get().toast?.text.de).toBe(toast));
    await waitFor(() => expect(seen).toContain(`GET /api/computers/${PC}/browser`));
  });

  it('shows the picture of the latest "at" only and keeps one object URL', async () => {
    seed('p1', 'owner', [computer({ status: 'online' })]);
    const live = new Set<string>();
    let n = 0;
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => {
      const url = `blob:pic-${++n}`;
      live.add(url);
      return url;
    });
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => void live.delete(url));
    const gates: Array<() => void> = [];
    service({
      [`GET /api/computers/${PC}/browser/frame`]: () =>
        new Promise((resolve) => gates.push(() => resolve({ body: new Blob(['x']) }))) as never,
    });
    const frame = (at: number) => ({
      ...inControl,
      control: null,
      frame: { ...inControl.frame!, at },
    });
    setBrowser(frame(1));
    const { container, unmount } = render(<RemoteBrowser computerId={PC} />);
    await waitFor(() => expect(gates).toHaveLength(1));
    act(() => setBrowser(frame(2)));
    await waitFor(() => expect(gates).toHaveLength(2));
    gates[1]();
    await waitFor(() =>
      expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:pic-1'),
    );
    gates[0]();
    await waitFor(() => expect(n).toBe(2));
    await waitFor(() => expect([...live]).toEqual(['blob:pic-1']));
    for (let at = 3; at < 33; at++) {
      act(() => setBrowser(frame(at)));
      await waitFor(() => expect(gates).toHaveLength(at));
      gates[at - 1]();
      await waitFor(() => expect(live.has(`blob:pic-${at}`)).toBe(true));
    }
    expect(live.size).toBe(1);
    unmount();
    expect(live.size).toBe(0);
  });
});

describe('connect dialog in a browser', () => {
  const commands = {
    url: 'http://127.0.0.1:8787',
    server: '',
    serverReachable: false,
    build: 'docker build -t localhost/orvex-murra-runner runner',
    docker: 'docker run -d localhost/orvex-murra-runner',
    node: 'MURRA_RUNNER_TOKEN=mrr_k node runner/runner.mjs',
  };

  it('names the computer, shows the docker steps, and the server note with "By hand"', async () => {
    seed('p1', 'owner', []);
    service({
      'POST /api/computers': (body) => ({
        status: 201,
        body: {
          computer: computer({ name: (body as { name: string }).name }),
          token: 'mrr_k',
          commands,
        },
      }),
    });
    render(<ConnectDialog open computer={null} onClose={() => {}} />);
    const next = screen.getByRole('button', { name: 'Weiter' }) as HTMLButtonElement;
    expect(next.disabled).toBe(true);
    fireEvent.input(screen.getByLabelText('Name für diesen Rechner'), {
      target: { value: ' Labor ' },
    });
    fireEvent.click(next);
    await screen.findByText('Runner bauen (einmal)');
    expect(screen.queryByRole('radio', { name: 'Dieser PC' })).toBeNull();
    expect(screen.getByText(commands.docker)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Ohne Docker starten (Node.js)' }));
    expect(screen.getByText(commands.node)).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'Anderer Rechner' }));
    expect(
      screen.getByText(
        'Diese Murra Cloud läuft nur auf einem einzelnen Rechner (http://127.0.0.1:8787). Andere Rechner erreichen sie nicht: Richte den Runner auf dem Rechner ein, auf dem sie läuft, unter „Von Hand“.',
      ),
    ).toBeTruthy();
    expect(screen.queryByText('Im Terminal ausführen')).toBeNull();
  });

  it('a refused new key says "Kein neuer Schlüssel." and closes', async () => {
    seed('p1', 'owner', [computer()]);
    service({
      [`POST /api/computers/${PC}/token`]: () => ({ status: 500, body: { error: 'failed' } }),
    });
    const onClose = vi.fn();
    render(<ConnectDialog open computer={computer()} onClose={onClose} />);
    expect(screen.getByText('Erzeugt den Schlüssel …')).toBeTruthy();
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(get().toast?.text.de).toBe('Kein neuer Schlüssel.');
  });
});
