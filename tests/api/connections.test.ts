// The cloud at its open-file limit: started under `prlimit`, it raises its soft limit to the
// hard one, answers connections over its cap with 503 at once instead of spinning on failed
// accepts, and serves again as soon as the crowd is gone.
import net from 'node:net';
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

let cloud: TestCloud | undefined;

afterEach(async () => {
  await cloud?.dispose();
  cloud = undefined;
});

/** CPU seconds the process has used so far (user and system). */
function cpuSeconds(pid: number): number {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

function openFileLimits(pid: number): [string, string] {
  const line = readFileSync(`/proc/${pid}/limits`, 'utf8')
    .split('\n')
    .find((l) => l.startsWith('Max open files'))!;
  const [soft, hard] = line.replace('Max open files', '').trim().split(/\s+/);
  return [soft, hard];
}

/** Opens a connection that sends nothing; collects what the server writes until it closes. */
function idleConnection(port: number): Promise<{ socket: net.Socket; received: () => string }> {
  return new Promise((resolve, reject) => {
    let text = '';
    const socket = net.connect(port, '127.0.0.1', () => resolve({ socket, received: () => text }));
    socket.on('data', (chunk) => (text += chunk.toString()));
    socket.on('error', () => {});
    socket.once('error', reject);
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe('open files', () => {
  it('raises the soft limit to the hard one at start', async () => {
    cloud = await TestCloud.start({ port: 0, launcher: ['prlimit', '--nofile=64:2048', '--'] });
    expect(openFileLimits(cloud.pid()!)).toEqual(['2048', '2048']);
  });

  it('answers connections over the limit 503, stays idle while they are held and serves again once they close', async () => {
    cloud = await TestCloud.start({ port: 0, launcher: ['prlimit', '--nofile=128:128', '--'] });
    const pid = cloud.pid()!;
    const held: Awaited<ReturnType<typeof idleConnection>>[] = [];
    for (let i = 0; i < 200; i++) held.push(await idleConnection(cloud.port));
    const refused = () => held.filter((c) => c.received().startsWith('HTTP/1.1 503')).length;
    await expect.poll(refused).toBeGreaterThan(0);
    const before = cpuSeconds(pid);
    await sleep(2000);
    // Held connections cost no work: well under a fifth of a core.
    expect(cpuSeconds(pid) - before).toBeLessThan(0.4);
    for (const c of held) c.socket.destroy();
    const closedAt = Date.now();
    let status = 0;
    // Serving again takes well under a second; the bound leaves room for a loaded machine.
    while (Date.now() - closedAt < 5000) {
      status = (await cloud.call(null, 'GET', '/auth/config')).status;
      if (status === 200) break;
      await sleep(50);
    }
    expect(status).toBe(200);
    expect(cloud.exitCode()).toBeNull();
  });

  it('gives a connection that sends no whole request head 10 seconds, not minutes', async () => {
    cloud = await TestCloud.start({ port: 0 });
    const { socket } = await idleConnection(cloud.port);
    socket.write('GET /auth/config HTTP/1.1\r\nhost: x\r\n');
    const started = Date.now();
    await new Promise<void>((resolve) => socket.once('close', () => resolve()));
    const seconds = (Date.now() - started) / 1000;
    expect(seconds).toBeGreaterThan(8);
    expect(seconds).toBeLessThan(15);
  });
});
