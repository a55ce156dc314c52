// The bootstrap's messages: the newest few of every chat the person may see, oldest first
// across chats (ties by id), whatever order they were stored in.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  addMember,
  call,
  createAccount,
  seedRecord,
  startCloud,
  type Cloud,
} from '../support/cloud';

let cloud: Cloud;
beforeAll(async () => {
  cloud = await startCloud({ port: 0, args: ['--recent-messages-per-chat', '2'] });
});
afterAll(() => cloud?.dispose());

describe('bootstrap messages', () => {
  it('keeps the newest per chat, orders them by time then id, hides private chats', async () => {
    const owner = await createAccount(cloud, 'boot@example.org', 'Boot Owner');
    const other = await createAccount(cloud, 'boot2@example.org', 'Boot Other');
    const ws = owner.workspaceId;
    await addMember(cloud, ws, other.personId, 'member');
    await seedRecord(cloud, ws, 'bot', { id: 'b1', name: 'Kim' });
    await seedRecord(cloud, ws, 'chat', { id: 'g', kind: 'group', members: ['b1'] });
    await seedRecord(cloud, ws, 'chat', { id: 'dm', kind: 'bot', members: ['b1', other.personId] });
    // Stored out of order; "g3a"/"g3b" share a time.
    const seeded: Array<[string, string, string]> = [
      ['g4', 'g', '2026-01-04T00:00:00Z'],
      ['g1', 'g', '2026-01-01T00:00:00Z'],
      ['g3b', 'g', '2026-01-03T00:00:00Z'],
      ['g2', 'g', '2026-01-02T00:00:00Z'],
      ['g3a', 'g', '2026-01-03T00:00:00Z'],
      ['d1', 'dm', '2026-01-01T12:00:00Z'],
      ['d2', 'dm', '2026-01-05T00:00:00Z'],
      ['d0', 'dm', '2026-01-01T06:00:00Z'],
    ];
    for (const [id, chatId, sentAt] of seeded) {
      await seedRecord(cloud, ws, 'message', {
        id,
        chatId,
        author: 'b1',
        kind: 'text',
        sentAt,
        text: { de: id, en: id },
      });
    }
    const ids = async (who: { token: string }) => {
      const boot = await call<{ messages: Array<{ id: string }> }>(cloud, 'GET', '/api/bootstrap', {
        token: who.token,
        workspace: ws,
      });
      expect(boot.status).toBe(200);
      return boot.body.messages.map((m) => m.id);
    };
    expect(await ids(other)).toEqual(['d1', 'g3b', 'g4', 'd2']);
    expect(await ids(owner)).toEqual(['g3b', 'g4']);
  });
});
