import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: 0 });
});
afterAll(() => cloud?.dispose());

let serial = 0;
/** A workspace with an owner, an admin and two members (fresh for every test). */
async function team() {
  const n = ++serial;
  const owner = await cloud.account(`owner${n}@example.org`, 'Olga Owner');
  const admin = await cloud.account(`admin${n}@example.org`, 'Adam Admin');
  const member = await cloud.account(`member${n}@example.org`, 'Mia Member');
  const other = await cloud.account(`other${n}@example.org`, 'Otto Other');
  const ws = owner.workspaceId;
  await cloud.addMember(ws, admin.personId, 'admin');
  await cloud.addMember(ws, member.personId, 'member');
  await cloud.addMember(ws, other.personId, 'member');
  return { ws, owner, admin, member, other };
}

const as = (who: Account, ws: string) => ({ token: who.token, workspaceId: ws });

describe('access', () => {
  it.each([
    ['GET', '/api/bootstrap'],
    ['GET', '/api/events'],
    ['PATCH', '/api/workspace'],
    ['PATCH', '/api/me'],
    ['POST', '/api/invites'],
    ['DELETE', '/api/invites/x'],
    ['POST', '/api/invites/join'],
    ['PATCH', '/api/members/x'],
    ['DELETE', '/api/members/x'],
  ])(
    '%s %s answers 401 without, with an unknown and with a revoked token',
    async (method, path) => {
      const revoked = await cloud.account(
        `revoked-${method}-${path.replaceAll('/', '-')}@example.org`,
        'R',
      );
      await cloud.call({ token: revoked.token }, 'POST', '/auth/logout');
      for (const token of [undefined, 'mst_unknown', revoked.token]) {
        const answer = await cloud.call({ token }, method, path, method === 'GET' ? undefined : {});
        expect(answer.status).toBe(401);
        expect(answer.body).toEqual({ error: 'unauthorized' });
      }
    },
  );

  it('answers 403 for a foreign workspace, but the bootstrap falls back to an own one', async () => {
    const { ws, owner } = await team();
    const stranger = await cloud.account(`stranger${serial}@example.org`, 'S');
    const patch = await cloud.call(as(stranger, ws), 'PATCH', '/api/workspace', { name: 'Mine' });
    expect(patch.status).toBe(403);
    expect(patch.body.error).toBe('forbidden');
    const boot = await cloud.call<{ workspace: { id: string } }>(
      as(stranger, ws),
      'GET',
      '/api/bootstrap',
    );
    expect(boot.status).toBe(200);
    expect(boot.body.workspace.id).toBe(stranger.workspaceId);
    expect(boot.body.workspace.id).not.toBe(owner.workspaceId);
  });

  it('delivers every bootstrap key, people with initials, seeded records and no foreign data', async () => {
    const { ws, owner, member } = await team();
    await cloud.record(ws, 'bot', { id: 'bot_1', name: 'Kim', status: 'idle' });
    await cloud.record(ws, 'chat', {
      id: 'c_group',
      kind: 'group',
      title: { de: 'G', en: 'G' },
      members: ['bot_1'],
    });
    await cloud.record(ws, 'chat', {
      id: 'c_mine',
      kind: 'bot',
      title: { de: 'K', en: 'K' },
      members: ['bot_1', owner.personId],
    });
    await cloud.record(ws, 'message', {
      id: 'm1',
      chatId: 'c_mine',
      author: 'bot_1',
      kind: 'text',
      sentAt: '2026-01-01T10:00:00.000Z',
      text: { de: 'Hallo', en: 'Hello' },
    });
    await cloud.record(ws, 'message', {
      id: 'm2',
      chatId: 'c_group',
      author: 'bot_1',
      kind: 'text',
      sentAt: '2026-01-01T10:01:00.000Z',
      text: { de: 'Alle', en: 'All' },
    });
    const boot = await cloud.call<Record<string, unknown>>(as(owner, ws), 'GET', '/api/bootstrap');
    for (const key of [
      'workspace',
      'role',
      'me',
      'workspaces',
      'people',
      'bots',
      'chats',
      'messages',
      'calls',
      'routines',
      'computers',
      'invites',
      'keys',
      'vault',
      'spend',
      'orvexAi',
      'hubWrite',
      'botsUseHub',
    ]) {
      expect(boot.body, key).toHaveProperty(key);
    }
    expect(boot.body.orvexAi).toBeNull();
    expect(boot.body.bots).toEqual([{ id: 'bot_1', name: 'Kim', status: 'idle' }]);
    expect((boot.body.messages as Array<{ id: string }>).map((m) => m.id)).toEqual(['m1', 'm2']);
    const people = boot.body.people as Array<{ name: string; initials: string; role: string }>;
    expect(people[0]).toMatchObject({ name: 'Olga Owner', initials: 'OO', role: 'owner' });
    expect(people).toHaveLength(4);
    // The member sees the group but not the owner's direct chat with the bot, nor its messages.
    const theirs = await cloud.call<{
      chats: Array<{ id: string }>;
      messages: Array<{ id: string }>;
      invites: unknown[];
    }>(as(member, ws), 'GET', '/api/bootstrap');
    expect(theirs.body.chats.map((c) => c.id)).toEqual(['c_group']);
    expect(theirs.body.messages.map((m) => m.id)).toEqual(['m2']);
    expect(theirs.body.invites).toEqual([]);
  });
});

describe('who may change whom', () => {
  type Role = 'owner' | 'admin' | 'member';
  // actor, target, allowed
  const table: Array<[Role | 'self', Role | 'self', 'role' | 'remove', number]> = [
    ['owner', 'admin', 'role', 200],
    ['owner', 'member', 'role', 200],
    ['owner', 'self', 'role', 403],
    ['admin', 'member', 'role', 200],
    ['admin', 'owner', 'role', 403],
    ['admin', 'self', 'role', 403],
    ['member', 'admin', 'role', 403],
    ['member', 'member', 'role', 403],
    ['owner', 'admin', 'remove', 200],
    ['owner', 'member', 'remove', 200],
    ['admin', 'member', 'remove', 200],
    ['admin', 'owner', 'remove', 403],
    ['member', 'member', 'remove', 403],
    ['member', 'admin', 'remove', 403],
    ['owner', 'self', 'remove', 403],
    ['admin', 'self', 'remove', 200],
    ['member', 'self', 'remove', 200],
  ];
  it.each(table)(
    '%s changing %s (%s) answers %i',
    async (actorRole, targetRole, action, status) => {
      const t = await team();
      const people = { owner: t.owner, admin: t.admin, member: t.member };
      const actor = people[actorRole as Role];
      const target =
        targetRole === 'self'
          ? actor
          : targetRole === 'member' && actorRole === 'member'
            ? t.other
            : people[targetRole];
      const answer =
        action === 'role'
          ? await cloud.call(as(actor, t.ws), 'PATCH', `/api/members/${target.personId}`, {
              role: 'admin',
            })
          : await cloud.call(as(actor, t.ws), 'DELETE', `/api/members/${target.personId}`);
      expect(answer.status).toBe(status);
      const boot = await cloud.call<{ people: Array<{ id: string; role: string }> }>(
        as(t.owner, t.ws),
        'GET',
        '/api/bootstrap',
      );
      const after = boot.body.people.find((p) => p.id === target.personId);
      if (status !== 200) {
        expect(after).toBeDefined();
      } else if (action === 'remove') {
        expect(after).toBeUndefined();
      } else {
        expect(after?.role).toBe('admin');
      }
    },
  );

  it('refuses unknown roles and unknown people', async () => {
    const t = await team();
    expect(
      (
        await cloud.call(as(t.owner, t.ws), 'PATCH', `/api/members/${t.member.personId}`, {
          role: 'owner',
        })
      ).status,
    ).toBe(400);
    expect(
      (
        await cloud.call(as(t.owner, t.ws), 'PATCH', `/api/members/${t.member.personId}`, {
          role: 5,
        })
      ).status,
    ).toBe(400);
    expect((await cloud.call(as(t.owner, t.ws), 'DELETE', '/api/members/p_nobody')).status).toBe(
      404,
    );
  });

  it('a removed person loses the stream at once, their direct chats go, others get refresh', async () => {
    const t = await team();
    await cloud.record(t.ws, 'chat', {
      id: 'dm',
      kind: 'bot',
      title: { de: 'B', en: 'B' },
      members: ['bot_x', t.member.personId],
    });
    await cloud.record(t.ws, 'chat', {
      id: 'pp',
      kind: 'direct',
      title: { de: 'P', en: 'P' },
      members: [t.member.personId, t.admin.personId],
    });
    await cloud.record(t.ws, 'message', {
      id: 'dm1',
      chatId: 'dm',
      author: 'bot_x',
      kind: 'text',
      sentAt: '2026-01-01T00:00:00Z',
      text: { de: 'x', en: 'x' },
    });
    const removed = await cloud.events(as(t.member, t.ws));
    const admin = await cloud.events(as(t.admin, t.ws));
    const answer = await cloud.call(
      as(t.owner, t.ws),
      'DELETE',
      `/api/members/${t.member.personId}`,
    );
    expect(answer.status).toBe(200);
    await removed.ended;
    await admin.waitFor((e) => e.type === 'chat.deleted' && e.chatId === 'pp');
    await admin.waitFor((e) => e.type === 'refresh');
    admin.close();
    const boot = await cloud.call<{ chats: Array<{ id: string }> }>(
      as(t.admin, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(boot.body.chats.map((c) => c.id)).not.toContain('pp');
    const back = await cloud.call<{ workspace: { id: string } }>(
      as(t.member, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(back.body.workspace.id).toBe(t.member.workspaceId);
  });
});

describe('the event stream picks its workspace as the bootstrap does', () => {
  /** The workspace the bootstrap answers for with these headers. */
  async function bootstrapWorkspace(who: { token: string; workspaceId: string }) {
    const boot = await cloud.call<{ workspace: { id: string } }>(who, 'GET', '/api/bootstrap');
    expect(boot.status).toBe(200);
    return boot.body.workspace.id;
  }

  it('a removed member reconnecting with the old header gets the stream of their next workspace', async () => {
    const t = await team();
    // A second workspace the member joined before the removal: the fallback must not be
    // "whatever comes first" but the bootstrap's own choice.
    const elsewhere = await cloud.account(`elsewhere${serial}@example.org`, 'Eli Elsewhere');
    await cloud.addMember(elsewhere.workspaceId, t.member.personId, 'member');
    const old = await cloud.events(as(t.member, t.ws));
    expect(old.workspaceId).toBe(t.ws);
    expect(
      (await cloud.call(as(t.owner, t.ws), 'DELETE', `/api/members/${t.member.personId}`)).status,
    ).toBe(200);
    await old.ended;

    const stale = as(t.member, t.ws);
    const again = await cloud.events(stale);
    try {
      const fallback = await bootstrapWorkspace(stale);
      expect(fallback).not.toBe(t.ws);
      expect(again.workspaceId).toBe(fallback);
      // The stream carries the fallback workspace's events and none of the old one's.
      await cloud.record(t.ws, 'chat', {
        id: 'old_group',
        kind: 'group',
        title: { de: 'Alt', en: 'Old' },
        members: [],
      });
      await cloud.record(fallback, 'chat', {
        id: 'new_group',
        kind: 'group',
        title: { de: 'Neu', en: 'New' },
        members: [],
      });
      await again.waitFor(
        (e) => e.type.startsWith('chat.') && (e.chat as { id: string }).id === 'new_group',
      );
      expect(again.events.some((e) => JSON.stringify(e).includes('old_group'))).toBe(false);
    } finally {
      again.close();
    }
  });

  it("a stranger's header opens their own workspace; no, unknown or revoked tokens stay 401", async () => {
    const t = await team();
    const stranger = await cloud.account(`passer${serial}@example.org`, 'Pat Passer');
    const stream = await cloud.events(as(stranger, t.ws));
    try {
      expect(stream.workspaceId).toBe(stranger.workspaceId);
      expect(await bootstrapWorkspace(as(stranger, t.ws))).toBe(stranger.workspaceId);
      await cloud.event(stranger.workspaceId, { type: 'refresh', mark: 'own' });
      await stream.waitFor((e) => e.type === 'refresh' && e.mark === 'own');
    } finally {
      stream.close();
    }
    const revoked = await cloud.account(`gone${serial}@example.org`, 'Gus Gone');
    await cloud.call({ token: revoked.token }, 'POST', '/auth/logout');
    for (const token of [undefined, 'mst_unknown', revoked.token]) {
      const answer = await cloud.call({ token, workspaceId: t.ws }, 'GET', '/api/events');
      expect(answer.status).toBe(401);
    }
  });
});

describe('invites', () => {
  it('creates a one-use code for owners and admins only, shows it once, joins with it', async () => {
    const t = await team();
    expect(
      (await cloud.call(as(t.member, t.ws), 'POST', '/api/invites', { role: 'member' })).status,
    ).toBe(403);
    const created = await cloud.call<{
      id: string;
      code: string;
      hint: string;
      role: string;
      invitedBy: string;
      expiresAt: string;
    }>(as(t.admin, t.ws), 'POST', '/api/invites', { role: 'admin' });
    expect(created.status).toBe(201);
    expect(created.body.code).toMatch(/^MURRA-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    expect(created.body).toMatchObject({ role: 'admin', invitedBy: t.admin.personId });
    const days = (Date.parse(created.body.expiresAt) - Date.now()) / 86400000;
    expect(days).toBeGreaterThan(6.9);
    expect(days).toBeLessThanOrEqual(7.01);
    const listed = await cloud.call<{ invites: Array<Record<string, unknown>> }>(
      as(t.owner, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(listed.body.invites).toHaveLength(1);
    expect(listed.body.invites[0]).not.toHaveProperty('code');
    expect(JSON.stringify(listed.body)).not.toContain(created.body.code);

    const newcomer = await cloud.account(`newcomer${serial}@example.org`, 'Nora New');
    const joined = await cloud.call<{ workspace: { id: string; name: string } }>(
      { token: newcomer.token },
      'POST',
      '/api/invites/join',
      { code: `  ${created.body.code.toLowerCase()} ` },
    );
    expect(joined.status).toBe(200);
    expect(joined.body.workspace.id).toBe(t.ws);
    const boot = await cloud.call<{ role: string }>(as(newcomer, t.ws), 'GET', '/api/bootstrap');
    expect(boot.body.role).toBe('admin');

    const late = await cloud.account(`late${serial}@example.org`, 'Lu Late');
    const again = await cloud.call({ token: late.token }, 'POST', '/api/invites/join', {
      code: created.body.code,
    });
    expect(again.status).toBe(400);
    expect(again.body.error).toBe('invalid_code');
  });

  it('tells apart an already member, and refuses revoked and expired codes', async () => {
    const t = await team();
    const one = await cloud.call<{ id: string; code: string }>(
      as(t.owner, t.ws),
      'POST',
      '/api/invites',
      { role: 'member' },
    );
    const member = await cloud.call({ token: t.member.token }, 'POST', '/api/invites/join', {
      code: one.body.code,
    });
    expect(member.status).toBe(409);
    expect(member.body.error).toBe('already_member');

    expect(
      (await cloud.call(as(t.member, t.ws), 'DELETE', `/api/invites/${one.body.id}`)).status,
    ).toBe(403);
    expect(
      (await cloud.call(as(t.admin, t.ws), 'DELETE', `/api/invites/${one.body.id}`)).status,
    ).toBe(200);
    expect(
      (await cloud.call(as(t.admin, t.ws), 'DELETE', `/api/invites/${one.body.id}`)).status,
    ).toBe(404);
    const outsider = await cloud.account(`outsider${serial}@example.org`, 'O');
    const revoked = await cloud.call({ token: outsider.token }, 'POST', '/api/invites/join', {
      code: one.body.code,
    });
    expect(revoked.body.error).toBe('invalid_code');

    const two = await cloud.call<{ code: string }>(as(t.owner, t.ws), 'POST', '/api/invites', {
      role: 'member',
    });
    await cloud.moveClock(7 * 86400 + 60);
    const expired = await cloud.call({ token: outsider.token }, 'POST', '/api/invites/join', {
      code: two.body.code,
    });
    expect(expired.body.error).toBe('invalid_code');
    const boot = await cloud.call<{ invites: unknown[] }>(
      as(t.owner, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(boot.body.invites).toEqual([]);
  });
});

describe('workspace and me', () => {
  it('lets owners and admins update the workspace, validated and never half applied', async () => {
    const t = await team();
    const ok = await cloud.call<{ workspace: Record<string, unknown> }>(
      as(t.admin, t.ws),
      'PATCH',
      '/api/workspace',
      {
        name: '  Studio Nord ',
        timeZone: 'America/New_York',
        aiLimitEur: 12.345,
        aiBlockEur: 10,
        wakeModel: 'claude-haiku',
      },
    );
    expect(ok.status).toBe(200);
    expect(ok.body.workspace).toMatchObject({
      name: 'Studio Nord',
      timeZone: 'America/New_York',
      aiLimitEur: 12.35,
      aiBlockEur: 10,
      wakeModel: 'claude-haiku',
    });
    const bad: Array<Record<string, unknown>> = [
      { name: '' },
      { name: 'x'.repeat(61) },
      { name: 'Fine', timeZone: 'Mars/Olympus' },
      { timeZone: '../../etc/passwd' },
      { aiLimitEur: -1 },
      { aiLimitEur: '5' },
      { aiBlockEur: 3 },
      { wakeModel: 5 },
      {},
    ];
    for (const body of bad) {
      const answer = await cloud.call(as(t.owner, t.ws), 'PATCH', '/api/workspace', body);
      expect(answer.status, JSON.stringify(body)).toBe(400);
    }
    const cleared = await cloud.call<{ workspace: Record<string, unknown> }>(
      as(t.owner, t.ws),
      'PATCH',
      '/api/workspace',
      { aiLimitEur: null, wakeModel: null },
    );
    expect(cleared.body.workspace).toMatchObject({
      name: 'Studio Nord',
      aiLimitEur: null,
      wakeModel: null,
    });
    expect(
      (await cloud.call(as(t.member, t.ws), 'PATCH', '/api/workspace', { name: 'No' })).status,
    ).toBe(403);
    const boot = await cloud.call<{ workspaces: Array<{ id: string; name: string }> }>(
      as(t.member, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(boot.body.workspaces.find((w) => w.id === t.ws)?.name).toBe('Studio Nord');
  });

  it('keeps botsUseHub per person', async () => {
    const t = await team();
    expect(
      (await cloud.call(as(t.member, t.ws), 'PATCH', '/api/me', { botsUseHub: 'yes' })).status,
    ).toBe(400);
    expect(
      (await cloud.call(as(t.member, t.ws), 'PATCH', '/api/me', { botsUseHub: true })).status,
    ).toBe(200);
    const mine = await cloud.call<{ botsUseHub: boolean; hubWrite: boolean }>(
      as(t.member, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(mine.body.botsUseHub).toBe(true);
    const theirs = await cloud.call<{ botsUseHub: boolean }>(
      as(t.admin, t.ws),
      'GET',
      '/api/bootstrap',
    );
    expect(theirs.body.botsUseHub).toBe(false);
  });
});
