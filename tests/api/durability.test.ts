import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  call,
  createAccount,
  openStream,
  seedRecord,
  startCloud,
  type Cloud,
} from '../support/cloud';

let cloud: Cloud;
beforeAll(async () => {
  cloud = await startCloud({ port: 0 });
});
afterAll(() => cloud?.dispose());

describe('durability', () => {
  it('keeps accounts, sessions, workspaces, invites and records across a restart', async () => {
    const owner = await createAccount(cloud, 'keep@example.org', 'Kee Per');
    const ws = owner.workspaceId;
    await call(cloud, 'PATCH', '/api/workspace', {
      token: owner.token,
      workspace: ws,
      body: { name: 'Kept', timeZone: 'Asia/Tokyo' },
    });
    const invite = await call<{ code: string }>(cloud, 'POST', '/api/invites', {
      token: owner.token,
      workspace: ws,
      body: { role: 'member' },
    });
    await seedRecord(cloud, ws, 'routine', {
      id: 'r1',
      title: { de: 'T', en: 'T' },
      enabled: true,
    });
    const before = await call(cloud, 'GET', '/api/bootstrap', {
      token: owner.token,
      workspace: ws,
    });

    const stream = await openStream(cloud, owner.token, ws);
    await cloud.restart();
    await stream.ended;

    const after = await call(cloud, 'GET', '/api/bootstrap', { token: owner.token, workspace: ws });
    expect(after.status).toBe(200);
    expect(after.body).toEqual(before.body);
    const joiner = await createAccount(cloud, 'joiner@example.org', 'J');
    const joined = await call(cloud, 'POST', '/api/invites/join', {
      token: joiner.token,
      body: { code: invite.body.code },
    });
    expect(joined.status).toBe(200);
  });

  it('loses nothing it answered when killed with SIGKILL in the middle of a burst of writes', async () => {
    const owner = await createAccount(cloud, 'burst@example.org', 'Bu Rst');
    const ws = owner.workspaceId;
    const answered: string[] = [];
    let stop = false;
    const writer = async () => {
      while (!stop) {
        try {
          const r = await call<{ id: string }>(cloud, 'POST', '/api/invites', {
            token: owner.token,
            workspace: ws,
            body: { role: 'member' },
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
    const boot = await call<{ invites: Array<{ id: string }> }>(cloud, 'GET', '/api/bootstrap', {
      token: owner.token,
      workspace: ws,
    });
    const stored = new Set(boot.body.invites.map((i) => i.id));
    const lost = answered.filter((id) => !stored.has(id));
    expect(lost).toEqual([]);
    expect(stored.size).toBeGreaterThanOrEqual(answered.length);
  });
});
