// The runner listener (--runner-listen ADDR/PREFIX) over real sockets: it serves only the
// runner's paths, only to peers inside the prefix, and binds before its address exists (the
// engine's bridge appears with the first container).
import http from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';
import { startRunner, type RunnerProcess } from '../support/runner';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let owner: Account;
let runner: RunnerProcess | undefined;

beforeAll(async () => {
  // 127.0.0.2 stands in for the bridge; peers from 127.0.0.x are "containers", 127.0.1.x not.
  cloud = await TestCloud.start({ args: ['--runner-listen', '127.0.0.2/24'] });
  owner = await cloud.account('owner@example.test', 'Olga Owner');
});

afterAll(async () => {
  runner?.kill9();
  await cloud?.dispose();
});

interface RawAnswer {
  status?: number;
  body: string;
  error?: string;
}

/** One request to the listener from `localAddress`; a connection closed unanswered gives `error`. */
function ask(localAddress: string, path: string): Promise<RawAnswer> {
  return new Promise((resolve) => {
    const request = http.get({ host: '127.0.0.2', port: cloud.port, path, localAddress }, (res) => {
      let body = '';
      res.on('data', (chunk) => (body += chunk));
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    request.on('error', (error: NodeJS.ErrnoException) =>
      resolve({ body: '', error: error.code ?? error.message }),
    );
  });
}

describe('the runner listener', () => {
  it.each([
    ['a runner path from inside the prefix', '127.0.0.9', '/runner/work', 401],
    ['an API path from inside the prefix', '127.0.0.9', '/api/bootstrap', 404],
    ['the front end from inside the prefix', '127.0.0.9', '/', 404],
  ])('%s', async (_, from, path, status) => {
    expect((await ask(from, path)).status).toBe(status);
  });

  it('closes a peer outside the prefix without a byte', async () => {
    const answer = await ask('127.0.1.5', '/runner/hello');
    expect(answer.status).toBeUndefined();
    expect(answer.error).toMatch(/ECONNRESET|socket hang up/);
  });

  it('carries a real runner and its job', async () => {
    const created = await cloud.call<Json>(owner, 'POST', '/api/computers', { name: 'Bridge' });
    const id = created.body.computer.id;
    runner = startRunner({ url: `http://127.0.0.2:${cloud.port}`, key: created.body.token });
    await runner.waitForOutput('connected.');
    const job = await cloud.call<Json>(null, 'POST', '/dev/computers/run', {
      workspaceId: owner.workspaceId,
      computerId: id,
      command: 'echo through the bridge',
    });
    expect(job.body).toMatchObject({ exitCode: 0 });
    expect(job.body.tail).toContain('through the bridge');
  });

  it('starts on an address that does not exist yet', async () => {
    const later = await TestCloud.start({ args: ['--runner-listen', '10.88.0.1/16'] });
    try {
      expect((await later.call(null, 'GET', '/api/bootstrap')).status).toBe(401);
    } finally {
      await later.dispose();
    }
  });
});
