// Commands and events through the real bridge: answers that arrive while other commands
// still work, and events raised on threads of their own.
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { withApp } from './harness';

describe('command surface', () => {
  it('answers a command at once while slow engine probes are still running', async () => {
    await withApp(
      async (app) => {
        const outcome = await app.executeAsync<{ installFirst: boolean; install: unknown }>(`
          let statusDone = false;
          const probes = [1, 2, 3, 4].map(() =>
            window.__MURRA__.invoke('runner_status', {}).finally(() => { statusDone = true; }));
          // Give the probes time to start hanging on the engine tool.
          await new Promise((r) => setTimeout(r, 500));
          const install = await window.__MURRA__.invoke('runner_install_engine', {}).catch((e) => e);
          const installFirst = !statusDone;
          probes.forEach((p) => p.catch(() => {}));
          return { installFirst, install };`);
        expect(outcome.install).toEqual({ code: 'no_installer', detail: '' });
        expect(outcome.installFirst).toBe(true);
      },
      {
        // A stand-in engine tool that hangs, first on PATH.
        prepareHome: (home) => {
          const bin = join(home, 'bin');
          mkdirSync(bin, { recursive: true });
          for (const tool of ['docker', 'podman']) {
            writeFileSync(join(bin, tool), '#!/bin/sh\nsleep 20\n');
            chmodSync(join(bin, tool), 0o755);
          }
        },
        env: (home) => ({ PATH: `${join(home, 'bin')}:${process.env.PATH ?? ''}` }),
      },
    );
  });

  it('delivers an event raised on another thread: the sign-in callback', async () => {
    await withApp(async (app) => {
      await app.execute(`
        window.__logins = [];
        window.__MURRA__.listen('murra://login', (e) => window.__logins.push(e.payload));`);
      const port = await app.executeAsync<number>(
        `return await window.__MURRA__.invoke('start_login_listener', {});`,
      );
      expect(Number.isInteger(port)).toBe(true);
      const answer = await fetch(`http://127.0.0.1:${port}/callback?code=c-123&state=s-456`);
      expect(answer.status).toBe(200);
      const logins = await app.waitForPage<unknown[]>(
        'window.__logins.length > 0 && window.__logins',
      );
      expect(logins).toEqual([{ code: 'c-123', state: 's-456', error: null }]);
    });
  });

  it('refuses command messages that do not come from the bridge of the main frame', async () => {
    await withApp(async (app) => {
      const outcome = await app.executeAsync<{
        direct: unknown;
        framed: unknown;
        bridgeInFrame: boolean;
      }>(`
        const message = JSON.stringify({ kind: 'invoke', cmd: 'runner_install_engine', args: {} });
        const send = (w) => {
          const channel = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.murra;
          if (!channel) return Promise.resolve('no channel');
          return channel.postMessage(message).then((text) => JSON.parse(text), (e) => String(e));
        };
        const direct = await send(window);
        const frame = document.createElement('iframe');
        frame.src = '/index.html';
        const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
        document.body.append(frame);
        await loaded;
        const framed = await send(frame.contentWindow);
        return { direct, framed, bridgeInFrame: '__MURRA__' in frame.contentWindow };`);
      expect(outcome.direct).toEqual({ ok: false, value: expect.stringContaining('refused') });
      expect(outcome.bridgeInFrame).toBe(false);
      if (outcome.framed !== 'no channel') {
        expect(outcome.framed).toEqual({ ok: false, value: expect.stringContaining('refused') });
      }
    });
  });
});
