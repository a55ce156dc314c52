import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: 0 });
});
afterAll(() => cloud?.dispose());

describe('durability', () => {
  it('keeps accounts, sessions, workspaces, invites and records across a restart', async () => {
    const owner = await cloud.account('keep@example.org', 'Kee Per');
    const ws = owner.workspaceId;
    await cloud.call(owner, 'PATCH', '/api/workspace', { name: 'Kept', timeZone: 'Asia/Tokyo' });
    const invite = await cloud.call<{ code: string }>(owner, 'POST', '/api/invites', {
      role: 'member',
    });
    await cloud.record(ws, 'routine', {
      id: 'r1',
      title: { de: 'T', en: 'T' },
      enabled: true,
    });
    const before = await cloud.call(owner, 'GET', '/api/bootstrap');

    const stream = await cloud.events(owner);
    await cloud.restart();
    await stream.ended;

    const after = await cloud.call(owner, 'GET', '/api/bootstrap');
    expect(after.status).toBe(200);
    expect(after.body).toEqual(before.body);
    const joiner = await cloud.account('joiner@example.org', 'J');
    const joined = await cloud.call({ token: joiner.token }, 'POST', '/api/invites/join', {
      code: invite.body.code,
    });
    expect(joined.status).toBe(200);
  });

  it('loses nothing it answered when killed with SIGKILL in the middle of a burst of writes', async () => {
    const owner = await cloud.account('burst@example.org', 'Bu Rst');
    const answered: string[] = [];
    let stop = false;
    const writer = async () => {
      while (!stop) {
        try {
          const r = await cloud.call<{ id: string }>(owner, 'POST', '/api/invites', {
            role: 'member',
          });
          if (r.status === 201) answered.push(r.body.id);
        } catch {
          return; // the process is gone
        }
      }
    };
    const writers = Array.from({ length: 8 }, writer);
    while (answered.length < 150) await new Promise((r) => setTimeout(r, 10));
    await cloud.kill9();
    stop = true;
    await Promise.all(writers);

    await cloud.restart();
    const boot = await cloud.call<{ invites: Array<{ id: string }> }>(
      owner,
      'GET',
      '/api/bootstrap',
    );
    const stored = new Set(boot.body.invites.map((i) => i.id));
    const lost = answered.filter((id) => !stored.has(id));
    expect(lost).toEqual([]);
    expect(stored.size).toBeGreaterThanOrEqual(answered.length);
  });
});
