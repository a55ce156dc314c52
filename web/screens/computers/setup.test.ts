import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from '../../core/store';
import { clearToast } from '../../core/toast/toast';
import { installBridge, type ScriptedBridge } from './bridge-script';
import { forgetSetup, LINE_FLUSH_MS, onSetup, setupState, setUpRunner, watched } from './setup';
import { getLocalRunners } from './local-runners';
import { eventually } from '../../core/testing/eventually';

const ID = 'pc_aaaaaaaaaaaaaaaaaaaa';
let bridge: ScriptedBridge;

beforeEach(() => {
  bridge = installBridge();
  bridge.answers.set('runner_local', () => [[ID, 'running']]);
});
afterEach(() => {
  vi.useRealTimers();
  bridge.remove();
  watched.clear();
  forgetSetup(ID);
  clearToast();
});

const log = (line: string, computerId = ID) =>
  bridge.emit('murra://runner-log', { computerId, line });

describe('setting up a runner', () => {
  it('builds, starts with the key and the address, and ends done with a toast', async () => {
    const run = setUpRunner(ID, 'Werkbank', 'mrr_key', 'http://127.0.0.1:8787');
    expect(setupState(ID)).toEqual({ phase: 'build' });
    const build = await bridge.next('runner_build');
    expect(build.args).toEqual({ computerId: ID });
    build.resolve(true);
    const start = await bridge.next('runner_start');
    expect(setupState(ID)).toEqual({ phase: 'start', built: true });
    expect(start.args).toEqual({ computerId: ID, token: 'mrr_key', url: 'http://127.0.0.1:8787' });
    start.resolve(null);
    await run;
    expect(setupState(ID)).toEqual({ phase: 'done', built: true });
    expect(get().toast?.text.de).toBe('Der Runner von „Werkbank“ läuft auf diesem PC.');
    await eventually(() => expect(getLocalRunners().get(ID)).toBe('running'));
    expect(bridge.listening('murra://runner-log')).toBe(0);
  });

  it.each([
    ['runner_build', { code: 'build_failed', detail: '#5 ERROR: no network' }, undefined],
    ['runner_start', { code: 'start_failed', detail: 'port busy' }, false],
    ['runner_build', 'worker gone', undefined],
  ])('a failure of %s keeps its detail', async (cmd, error, built) => {
    const run = setUpRunner(ID, 'Werkbank', 'mrr_key', 'http://x');
    if (cmd === 'runner_start') (await bridge.next('runner_build')).resolve(false);
    (await bridge.next(cmd)).reject(error);
    await run;
    const failure = typeof error === 'string' ? { code: 'failed', detail: error } : { ...error };
    expect(setupState(ID)).toEqual({
      phase: 'failed',
      failure,
      ...(built === undefined ? {} : { built }),
    });
    expect(get().toast?.text.de).toMatch(/^„Werkbank“ wurde nicht eingerichtet: /);
    expect(bridge.listening('murra://runner-log')).toBe(0);
  });

  it('a second call while busy does nothing, and a finished one may run again', async () => {
    const first = setUpRunner(ID, 'W', 'k', 'u');
    const second = setUpRunner(ID, 'W', 'k', 'u');
    await second;
    (await bridge.next('runner_build')).reject({ code: 'no_engine' });
    await first;
    expect(bridge.calls.filter((c) => c.cmd === 'runner_build')).toHaveLength(1);
    const again = setUpRunner(ID, 'W', 'k', 'u');
    expect(setupState(ID)?.phase).toBe('build');
    (await bridge.next('runner_build')).reject({ code: 'no_engine' });
    await again;
    expect(bridge.calls.filter((c) => c.cmd === 'runner_build')).toHaveLength(2);
  });

  it('holds the toast back while the computer is watched', async () => {
    watched.add(ID);
    const run = setUpRunner(ID, 'W', 'k', 'u');
    (await bridge.next('runner_build')).reject({ code: 'no_engine' });
    await run;
    expect(get().toast).toBeNull();
    expect(setupState(ID)?.phase).toBe('failed');
  });

  it('forgets finished set-ups only', async () => {
    const run = setUpRunner(ID, 'W', 'k', 'u');
    forgetSetup(ID);
    expect(setupState(ID)?.phase).toBe('build');
    (await bridge.next('runner_build')).reject({ code: 'no_engine' });
    await run;
    forgetSetup(ID);
    expect(setupState(ID)).toBeUndefined();
  });

  it('shows the step at once and the line at most five times a second', async () => {
    vi.useFakeTimers();
    let told = 0;
    const stop = onSetup(() => told++);
    const run = setUpRunner(ID, 'W', 'k', 'u');
    const build = await bridge.next('runner_build');
    log('#5 [2/7] RUN apt-get update');
    expect(setupState(ID)?.step).toEqual([2, 7]);
    expect(setupState(ID)?.line).toBeUndefined();
    log('#5 0.3 Get:1 http://deb.debian.org');
    log('other computer', 'pc_bbbbbbbbbbbbbbbbbbbb');
    log('#5 [2/7] RUN apt-get update (again)');
    const before = told;
    for (let i = 0; i < 100; i++) {
      log(`#6 1.${i} line ${i}`);
      vi.advanceTimersByTime(10);
    }
    // 1,000 ms of lines: five flushes, no more.
    expect(told - before).toBeLessThanOrEqual(6);
    expect(told - before).toBeGreaterThanOrEqual(4);
    vi.advanceTimersByTime(LINE_FLUSH_MS);
    expect(setupState(ID)).toMatchObject({ phase: 'build', step: [2, 7], line: '#6 1.99 line 99' });
    log('#8 [4/7] COPY runner.mjs');
    expect(setupState(ID)?.step).toEqual([4, 7]);
    build.resolve(false);
    (await bridge.next('runner_start')).resolve(null);
    await run;
    vi.advanceTimersByTime(LINE_FLUSH_MS);
    expect(setupState(ID)).toEqual({ phase: 'done', built: false });
    stop();
  });
});
