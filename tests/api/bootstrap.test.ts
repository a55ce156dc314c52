// The bootstrap's messages: the newest few of every chat the person may see, oldest first
// across chats (ties by id), whatever order they were stored in.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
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

describe('a database from before the bootstrap read its messages from one index', () => {
  it('keeps every message and answers the same bytes once upgraded', async () => {
    const owner = await cloud.account('upgrade@example.org', 'Upgrade Owner');
    const other = await cloud.account('upgrade2@example.org', 'Upgrade Other');
    const ws = owner.workspaceId;
    await cloud.addMember(ws, other.personId, 'member');
    await cloud.record(ws, 'bot', { id: 'b1', name: 'Kim' });
    await cloud.record(ws, 'chat', { id: 'g', kind: 'group', members: ['b1'] });
    await cloud.record(ws, 'chat', { id: 'dm', kind: 'bot', members: ['b1', owner.personId] });
    for (let i = 0; i < 9; i++) {
      await cloud.record(ws, 'message', {
        id: `m${i}`,
        chatId: i % 3 ? 'g' : 'dm',
        author: 'b1',
        kind: 'text',
        sentAt: `2026-02-0${1 + (i % 4)}T00:00:00Z`,
        text: { de: `Nachricht ${i}`, en: `Message ${i}` },
      });
    }
    const database = path.join(cloud.dataDir, 'murra-cloud.db');
    const sql = (statement: string) =>
      execFileSync('sqlite3', [database, statement], { encoding: 'utf8' }).trim();
    const answer = async () => {
      const reply = await fetch(`${cloud.url}/api/bootstrap`, {
        headers: { authorization: `Bearer ${owner.token}`, 'x-murra-workspace': ws },
      });
      expect(reply.status).toBe(200);
      return reply.text();
    };
    const before = await answer();
    expect((JSON.parse(before) as { messages: unknown[] }).messages).toHaveLength(4);

    // Back to the indexes as they were, the steps that made the new ones forgotten.
    await cloud.stop();
    sql(`DROP INDEX records_messages_newest; DROP INDEX records_in_order;
      DROP INDEX records_pending; DROP INDEX members_listed;
      CREATE INDEX records_newest ON records (workspace_id, kind, sort_at DESC, id DESC);
      DELETE FROM schema_migrations WHERE (module = 'records' AND version = 5)
        OR (module = 'access' AND version = 3);`);
    const stored = sql(`SELECT count(*) FROM records WHERE kind = 'message'`);
    await cloud.restart();

    expect(await answer()).toBe(before);
    expect(sql(`SELECT count(*) FROM records WHERE kind = 'message'`)).toBe(stored);
    expect(
      sql(`SELECT name FROM sqlite_master WHERE name IN ('records_messages_newest',
        'records_newest', 'members_listed') ORDER BY name`).split('\n'),
    ).toEqual(['members_listed', 'records_messages_newest']);
  });
});
