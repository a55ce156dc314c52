// The runner commands through the real app: engine status and an image build whose log
// lines reach the page while the window keeps answering. The engine tool is the fake
// `docker` of the runner's own tests (no container engine runs on this machine), found
// first on the app's PATH; the build files come from a test resource directory.
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { withApp } from './harness';

const repoRoot = resolve(new URL('../..', import.meta.url).pathname);
const fakeEngine = join(repoRoot, 'shell/runner/tests/fake-engine.sh');
const computerId = 'pc_desktopTest_01234567';

interface LogLine {
  computerId: string;
  line: string;
}

function prepareEngine(home: string, buildScript: string): void {
  const bin = join(home, 'bin');
  mkdirSync(bin, { recursive: true });
  symlinkSync(fakeEngine, join(bin, 'docker'));
  const state = join(home, 'state', 'docker');
  mkdirSync(state, { recursive: true });
  writeFileSync(join(state, 'version'), '27.1.1\n');
  writeFileSync(join(state, 'build-script'), buildScript);
  const resources = join(home, 'resources', 'runner');
  mkdirSync(resources, { recursive: true });
  writeFileSync(join(resources, 'Dockerfile'), 'FROM node:22-alpine\n');
  writeFileSync(join(resources, 'runner.mjs'), 'console.log("runner")\n');
}

// The engines' fixed locations (/usr/bin/podman…) move to an empty folder (a test hook of the
// make build, honoured with --automation), so only the fake engine on PATH is found.
const appEnv = (home: string) => ({
  PATH: `${join(home, 'bin')}:/usr/bin:/bin`,
  ORVEX_MURRA_RESOURCE_DIR: join(home, 'resources'),
  MURRA_TEST_ENGINE_DIR: join(home, 'no-engines'),
});

describe('runner commands in the app', () => {
  it('reports the engine and streams a build log while the window stays responsive', async () => {
    // 240 lines over about two seconds, on both streams, then success.
    const buildScript = [
      'i=1',
      'while [ $i -le 120 ]; do',
      '  echo "step $i"; echo "warn $i" >&2',
      '  [ $((i % 10)) -eq 0 ] && sleep 0.15',
      '  i=$((i+1))',
      'done',
      '',
    ].join('\n');
    await withApp(
      async (app) => {
        const status = await app.executeAsync<unknown>(
          `return await window.__MURRA__.invoke('runner_status', {});`,
        );
        expect(status).toEqual({
          engine: 'docker',
          installed: true,
          running: true,
          version: '27.1.1',
          os: 'linux',
          winget: false,
          virtualization: true,
        });

        const outcome = await app.executeAsync<{
          built: unknown;
          linesBeforeEnd: number;
          quickAnswer: unknown;
          quickBeforeEnd: boolean;
          longestGap: number;
          lines: LogLine[];
        }>(
          `const lines = [];
          await window.__MURRA__.listen('murra://runner-log', (event) => lines.push(event.payload));
          let ended = false;
          let linesBeforeEnd = 0;
          const build = window.__MURRA__.invoke('runner_build', { computerId: args[0] })
            .catch((e) => ({ failed: e }))
            .then((value) => { ended = true; linesBeforeEnd = lines.length; return value; });
          // The page keeps running timers while the build runs...
          let longestGap = 0;
          let last = performance.now();
          const ticker = setInterval(() => {
            const now = performance.now();
            longestGap = Math.max(longestGap, now - last);
            last = now;
          }, 20);
          // ...and other commands answer in the meantime.
          await new Promise((r) => setTimeout(r, 400));
          const quickAnswer = await window.__MURRA__.invoke('runner_install_engine', {}).catch((e) => e);
          const quickBeforeEnd = !ended;
          const built = await build;
          clearInterval(ticker);
          // Events raised just before the answer may still be on their way.
          for (let i = 0; i < 50 && lines.length < 242; i++) await new Promise((r) => setTimeout(r, 100));
          return { built, linesBeforeEnd, quickAnswer, quickBeforeEnd, longestGap, lines };`,
          computerId,
        );
        expect(outcome.built).toBe(true);
        expect(outcome.quickAnswer).toEqual({ code: 'no_installer', detail: '' });
        expect(outcome.quickBeforeEnd).toBe(true);
        expect(outcome.longestGap).toBeLessThan(1000);
        // Lines arrived while the build was still running, not all at its end.
        expect(outcome.linesBeforeEnd).toBeGreaterThan(0);
        const texts = outcome.lines.map((l) => l.line);
        expect(outcome.lines.every((l) => l.computerId === computerId)).toBe(true);
        expect(texts.filter((t) => t.startsWith('step '))).toEqual(
          Array.from({ length: 120 }, (_, i) => `step ${i + 1}`),
        );
        expect(texts.filter((t) => t.startsWith('warn ')).length).toBe(120);

        // The engine built the staged copy in the app's cache directory, under its content tag.
        const images = readFileSync(join(app.home, 'state/docker/images'), 'utf8');
        expect(images).toMatch(/^localhost\/orvex-murra-runner:[0-9a-f]{12}\n$/);
        const staged = join(app.home, '.cache/de.orvex.murra/runner-build/runner.mjs');
        expect(readFileSync(staged, 'utf8')).toBe('console.log("runner")\n');

        // Built once: the next call finds the image and sends nothing.
        const again = await app.executeAsync<{ built: unknown; lines: number }>(
          `const lines = [];
          await window.__MURRA__.listen('murra://runner-log', (event) => lines.push(event.payload));
          const built = await window.__MURRA__.invoke('runner_build', { computerId: args[0] });
          await new Promise((r) => setTimeout(r, 300));
          return { built, lines: lines.length };`,
          computerId,
        );
        expect(again).toEqual({ built: false, lines: 0 });
      },
      { prepareHome: (home) => prepareEngine(home, buildScript), env: appEnv },
    );
  });

  it('answers failures as values the screens can read', async () => {
    await withApp(
      async (app) => {
        const answers = await app.executeAsync<unknown[]>(
          `const call = (name, a) => window.__MURRA__.invoke(name, a).then((v) => ({ ok: v }), (e) => ({ error: e }));
          return [
            await call('runner_build', { computerId: 'x' }),
            await call('runner_build', { computerId: args[0] }),
            await call('runner_start', { computerId: args[0], token: 'mrr_' + 'a'.repeat(43), url: 'http://127.0.0.1:8788' }),
            await call('runner_local', {}),
            await call('runner_remove', { computerId: args[0] }),
          ];`,
          computerId,
        );
        expect(answers).toEqual([
          { error: { code: 'invalid_input', detail: '' } },
          { error: { code: 'build_failed', detail: 'layer 1 failed\nno space left on device' } },
          { error: { code: 'url_not_allowed', detail: 'http://127.0.0.1:8788' } },
          { ok: [] },
          { ok: false },
        ]);
      },
      {
        prepareHome: (home) =>
          prepareEngine(
            home,
            'echo "layer 1 failed"; sleep 0.3; echo "no space left on device" >&2; exit 1\n',
          ),
        env: appEnv,
      },
    );
  });
});
