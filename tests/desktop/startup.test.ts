// The program's own start-up contract, outside any WebDriver session.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { appBinary } from './harness';

describe('start-up', () => {
  it('ends with status 101 and a reason on stderr when no window can be opened', () => {
    expect(existsSync(appBinary())).toBe(true);
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const result = spawnSync(appBinary(), [], { env, encoding: 'utf8', timeout: 30000 });
    expect(result.status).toBe(101);
    expect(result.stderr.trim().length).toBeGreaterThan(0);
  });
});
