import { afterEach, describe, expect, it } from 'vitest';
import { invoke, isDesktop, listen, openUrl, type BridgeEvent } from './index';

type Handler = (event: BridgeEvent<unknown>) => void;

// A bridge with the shell's shape: commands answer from a table, events reach listeners.
function installBridge() {
  const handlers = new Map<string, Handler[]>();
  const calls: unknown[][] = [];
  const bridge = {
    invoke: (cmd: string, args?: Record<string, unknown>) => {
      calls.push(['invoke', cmd, args]);
      if (cmd === 'runner_install_engine')
        return Promise.reject({ code: 'no_installer', detail: '' });
      return Promise.resolve({ cmd, args });
    },
    listen: (event: string, handler: Handler) => {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return Promise.resolve(() =>
        handlers.set(
          event,
          (handlers.get(event) ?? []).filter((h) => h !== handler),
        ),
      );
    },
    openUrl: (url: string) => {
      calls.push(['open', url]);
      return url.startsWith('https://') ? Promise.resolve(null) : Promise.reject('not allowed');
    },
  };
  Object.defineProperty(window, '__MURRA__', { value: bridge, configurable: true });
  const emit = (event: string, payload: unknown) =>
    (handlers.get(event) ?? []).forEach((h, id) => h({ event, id, payload }));
  return { calls, emit };
}

afterEach(() => {
  delete (window as { __MURRA__?: unknown }).__MURRA__;
});

describe('bridge', () => {
  it('detects the shell by its bridge object only', () => {
    expect(isDesktop()).toBe(false);
    installBridge();
    expect(isDesktop()).toBe(true);
  });

  it('passes commands through and rejects with the error value unchanged', async () => {
    const { calls } = installBridge();
    await expect(invoke('runner_build', { computerId: 'pc_1' })).resolves.toEqual({
      cmd: 'runner_build',
      args: { computerId: 'pc_1' },
    });
    await expect(invoke('runner_install_engine')).rejects.toEqual({
      code: 'no_installer',
      detail: '',
    });
    expect(calls[1]).toEqual(['invoke', 'runner_install_engine', {}]);
  });

  it('delivers events until the subscription ends', async () => {
    const { emit } = installBridge();
    const seen: unknown[] = [];
    const stop = await listen<{ line: string }>('murra://runner-log', (e) => seen.push(e.payload));
    emit('murra://runner-log', { computerId: 'pc_1', line: 'step 1' });
    stop();
    emit('murra://runner-log', { computerId: 'pc_1', line: 'step 2' });
    expect(seen).toEqual([{ computerId: 'pc_1', line: 'step 1' }]);
  });

  it('opens addresses through the shell and reports refusals', async () => {
    const { calls } = installBridge();
    await expect(openUrl('https://orvex.de/')).resolves.toBeUndefined();
    await expect(openUrl('mailto:a@b.c')).rejects.toBe('not allowed');
    expect(calls).toEqual([
      ['open', 'https://orvex.de/'],
      ['open', 'mailto:a@b.c'],
    ]);
  });

  it('rejects with a string outside the desktop app', async () => {
    await expect(invoke('runner_status')).rejects.toBe('not running inside the desktop app');
    await expect(openUrl('https://orvex.de/')).rejects.toBeTypeOf('string');
  });
});
