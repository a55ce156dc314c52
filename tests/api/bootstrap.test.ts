// The bootstrap's messages: the newest few of every chat the person may see, oldest first
// across chats (ties by id), whatever order they were stored in.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: 0, args: ['--recent-messages-per-chat', '2'] });
});
afterAll(() => cloud?.dispose());

describe('bootstrap messages', () => {
  it('keeps the newest per chat, orders them by time then id, hides private chats', async () => {
    const owner = await cloud.account('boot@example.org', 'Boot Owner');
    const other = await cloud.account('boot2@example.org', 'Boot Other');
    const ws = owner.workspaceId;
    await cloud.addMember(ws, other.personId, 'member');
    await cloud.record(ws, 'bot', { id: 'b1', name: 'Kim' });
    await cloud.record(ws, 'chat', { id: 'g', kind: 'group', members: ['b1'] });
    await cloud.record(ws, 'chat', { id: 'dm', kind: 'bot', members: ['b1', other.personId] });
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
      await cloud.record(ws, 'message', {
        id,
        chatId,
        author: 'b1',
        kind: 'text',
        sentAt,
        text: { de: id, en: id },
      });
    }
    const ids = async (who: { token: string }) => {
      const boot = await cloud.call<{ messages: Array<{ id: string }> }>(
        { token: who.token, workspaceId: ws },
        'GET',
        '/api/bootstrap',
      );
      expect(boot.status).toBe(200);
      return boot.body.messages.map((m) => m.id);
    };
    expect(await ids(other)).toEqual(['d1', 'g3b', 'g4', 'd2']);
    expect(await ids(owner)).toEqual(['g3b', 'g4']);
  });
});
