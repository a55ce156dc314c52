import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { storeWorkspaceId } from '../../core/api';
import { resetWorkspace } from '../../core/boot/workspace';
import { update } from '../../core/store';
import type { Computer } from '../../core/store/types';
import { testWorkspace } from '../../core/testing/fixtures';
import { clearToast } from '../../core/toast/toast';
import { installBridge, type ScriptedBridge } from './bridge-script';
import { ConnectDialog } from './ConnectDialog';
import { ENGINE_POLL_MS } from './engine';
import { forgetSetup } from './setup';

const PC = 'pc_aaaaaaaaaaaaaaaaaaaa';
const pc: Computer = {
  id: PC,
  name: 'Werkbank',
  status: 'offline',
  createdBy: 'p1',
  lastSeen: null,
};
const commands = {
  url: 'http://127.0.0.1:8787',
  server: '',
  serverReachable: false,
  build: 'docker build -t localhost/orvex-murra-runner runner',
  docker: 'docker run localhost/orvex-murra-runner',
  node: 'MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_k node runner/runner.mjs',
};
const running = {
  engine: 'podman',
  installed: true,
  running: true,
  version: '4.3.1',
  os: 'linux',
  winget: false,
  virtualization: true,
};

let bridge: ScriptedBridge;
beforeEach(() => {
  localStorage.setItem('murra.session', 'mst_test');
  storeWorkspaceId('ws1');
  update(() => testWorkspace('p1', { phase: 'ready', computers: [pc] }));
  vi.spyOn(globalThis, 'fetch').mockImplementation(
    async () =>
      new Response(JSON.stringify({ token: 'mrr_k', commands }), {
        headers: { 'content-type': 'application/json' },
      }),
  );
  bridge = installBridge();
  bridge.answers.set('runner_local', () => []);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  bridge.remove();
  forgetSetup(PC);
  clearToast();
  resetWorkspace('signed-out');
  localStorage.clear();
});

const statusCalls = () => bridge.calls.filter((c) => c.cmd === 'runner_status');

describe('connect dialog on this PC', () => {
  it('polls the engine every 3.5 s, never twice at a time, and names Podman', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    render(<ConnectDialog open computer={pc} onClose={() => {}} />);
    await screen.findByText('Sucht Docker');
    await waitFor(() => expect(statusCalls()).toHaveLength(1));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3 * ENGINE_POLL_MS);
    });
    expect(statusCalls()).toHaveLength(1);
    act(() => statusCalls()[0].resolve(running));
    await screen.findByText('Podman 4.3.1 läuft');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ENGINE_POLL_MS);
    });
    await waitFor(() => expect(statusCalls()).toHaveLength(2));
    expect(screen.getByRole('button', { name: 'Auf diesem PC einrichten' })).toBeTruthy();
  });

  it('node mode shows the staged script in place of the relative one', async () => {
    bridge.answers.set('runner_status', () => running);
    bridge.answers.set('runner_node_script', () => '/home/o/.cache/murra/runner/runner.mjs');
    render(<ConnectDialog open computer={pc} onClose={() => {}} />);
    fireEvent.click(await screen.findByRole('radio', { name: 'Von Hand' }));
    fireEvent.click(screen.getByRole('button', { name: 'Ohne Docker starten (Node.js)' }));
    await waitFor(() =>
      expect(
        screen.getByText(
          'MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_k node "/home/o/.cache/murra/runner/runner.mjs"',
        ),
      ).toBeTruthy(),
    );
    expect(screen.getByText(/^In einem Terminal auf diesem PC, Node\.js 22/)).toBeTruthy();
  });

  it('a start failure shows the text and, under the same disclosure, the engine output', async () => {
    bridge.answers.set('runner_status', () => ({ ...running, running: false, version: null }));
    bridge.answers.set('runner_start_engine', () => {
      throw { code: 'start_failed', detail: 'starting it needs administrator rights' };
    });
    const { container } = render(<ConnectDialog open computer={pc} onClose={() => {}} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Podman starten' }));
    await screen.findByText(
      'Docker hat den Runner nicht gestartet. Die Ausgabe unten nennt den Grund.',
    );
    expect(container.ownerDocument.querySelector('.pc-output summary')?.textContent).toBe(
      'Ausgabe von Podman',
    );
    expect(container.ownerDocument.querySelector('.pc-output__text')?.textContent).toBe(
      'starting it needs administrator rights',
    );
  });
});
