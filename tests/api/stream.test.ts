import net from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: 0, args: ['--keep-alive-seconds', '1'] });
});
afterAll(() => cloud?.dispose());

/** Reads the raw answer of GET /api/events line by line over a plain socket. */
function rawLines(
  token: string,
  workspace: string,
  until: (lines: string[]) => boolean,
): Promise<string[]> {
  return new Promise((resolve, reject) => {
    const socket = net.connect(cloud.port, '127.0.0.1');
    let text = '';
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`stream text so far: ${JSON.stringify(text)}`));
    }, 8000);
    socket.on('connect', () => {
      socket.write(
        `GET /api/events HTTP/1.1\r\nhost: 127.0.0.1\r\nauthorization: Bearer ${token}\r\n` +
          `x-murra-workspace: ${workspace}\r\n\r\n`,
      );
    });
    socket.on('data', (chunk) => {
      text += chunk.toString('utf8');
      const split = text.indexOf('\r\n\r\n');
      if (split < 0) return;
      // Undo the chunked transfer coding, then look at the event text line by line.
      let body = '';
      let rest = text.slice(split + 4);
      for (;;) {
        const eol = rest.indexOf('\r\n');
        if (eol < 0) break;
        const size = parseInt(rest.slice(0, eol), 16);
        if (rest.length < eol + 2 + size + 2) break;
        body += rest.slice(eol + 2, eol + 2 + size);
        rest = rest.slice(eol + 2 + size + 2);
      }
      const lines = [text.slice(0, split), ...body.split('\n')];
      if (until(lines)) {
        clearTimeout(timer);
        socket.destroy();
        resolve(lines);
      }
    });
    socket.on('error', reject);
  });
}

describe('event stream', () => {
  it('frames events exactly and sends keep-alive comments', async () => {
    const owner = await cloud.account('frame@example.org', 'Fr Ame');
    const linesPromise = rawLines(
      owner.token,
      owner.workspaceId,
      (lines) =>
        lines.some((l) => l.startsWith('data: {') && l.includes('"ping"')) &&
        lines.includes(': keep-alive'),
    );
    await new Promise((r) => setTimeout(r, 300));
    await cloud.event(owner.workspaceId, { type: 'ping', n: 1 });
    const lines = await linesPromise;
    expect(lines[0]).toMatch(/^HTTP\/1\.1 200/);
    expect(lines[0].toLowerCase()).toContain('content-type: text/event-stream');
    const at = lines.indexOf('event: murra');
    expect(at).toBeGreaterThan(0);
    expect(lines[at + 1].startsWith('data: ')).toBe(true);
    expect(JSON.parse(lines[at + 1].slice(6))).toEqual({ type: 'ping', n: 1 });
    expect(lines[at + 2]).toBe('');
  });

  it('brings every change to a second person, private records only to their people', async () => {
    const owner = await cloud.account('one@example.org', 'One');
    const second = await cloud.account('two@example.org', 'Two');
    const third = await cloud.account('three@example.org', 'Three');
    const ws = owner.workspaceId;
    await cloud.addMember(ws, second.personId, 'member');
    await cloud.addMember(ws, third.personId, 'member');
    const mine = await cloud.events(owner);
    const theirs = await cloud.events({ token: second.token, workspaceId: ws });
    const thirds = await cloud.events({ token: third.token, workspaceId: ws });
    expect(theirs.status).toBe(200);

    // Presence: people holding a stream are online.
    const boot = await cloud.call<{ people: Array<{ id: string; online: boolean }> }>(
      owner,
      'GET',
      '/api/bootstrap',
    );
    expect(boot.body.people.every((p) => p.online)).toBe(true);

    await cloud.call(owner, 'PATCH', '/api/workspace', { name: 'Renamed' });
    await theirs.waitFor((e) => e.type === 'refresh');
    await mine.waitFor((e) => e.type === 'refresh');

    await cloud.record(ws, 'bot', { id: 'b1', name: 'Kim' });
    expect(await theirs.waitFor((e) => e.type === 'bot.updated')).toEqual({
      type: 'bot.updated',
      bot: { id: 'b1', name: 'Kim' },
    });

    await cloud.record(ws, 'chat', {
      id: 'dm',
      kind: 'bot',
      members: ['b1', second.personId],
      title: { de: 'Kim', en: 'Kim' },
    });
    await cloud.record(ws, 'message', {
      id: 'm1',
      chatId: 'dm',
      kind: 'text',
      author: 'b1',
      sentAt: '2026-02-01T00:00:00Z',
      text: { de: 'hi', en: 'hi' },
    });
    await cloud.record(ws, 'vault', { id: 'v1', name: 'TOKEN' });
    await theirs.waitFor((e) => e.type === 'message.created');
    await thirds.waitFor((e) => e.type === 'vault.changed');
    await mine.waitFor((e) => e.type === 'vault.changed');
    expect(
      thirds.events.some((e) => e.type === 'chat.created' || e.type === 'message.created'),
    ).toBe(false);
    expect(mine.events.some((e) => e.type === 'chat.created')).toBe(false);

    // Another workspace's events never arrive.
    await cloud.event(second.workspaceId, { type: 'elsewhere' });
    await cloud.event(ws, { type: 'marker' });
    await mine.waitFor((e) => e.type === 'marker');
    expect(mine.events.some((e) => e.type === 'elsewhere')).toBe(false);

    mine.close();
    theirs.close();
    thirds.close();
    await new Promise((r) => setTimeout(r, 200));
    const later = await cloud.call<{ people: Array<{ id: string; online: boolean }> }>(
      { token: third.token, workspaceId: ws },
      'GET',
      '/api/bootstrap',
    );
    expect(later.body.people.filter((p) => p.online).map((p) => p.id)).toEqual([]);
  });

  it('ends the streams of a sign-in when it signs out, and only those', async () => {
    const first = await cloud.account('leaver@example.org', 'Lea Ver');
    // The same person signed in a second time (another device) keeps streaming.
    const second = await cloud.account('leaver@example.org', 'Lea Ver');
    const ws = first.workspaceId;
    const leaving = await cloud.events(first);
    const leavingToo = await cloud.events(first);
    const staying = await cloud.events({ token: second.token, workspaceId: ws });
    expect([leaving.status, leavingToo.status, staying.status]).toEqual([200, 200, 200]);
    await cloud.event(ws, { type: 'before' });
    await leaving.waitFor((e) => e.type === 'before');
    await staying.waitFor((e) => e.type === 'before');

    expect((await cloud.call({ token: first.token }, 'POST', '/auth/logout')).status).toBe(200);
    // The server ends them itself (a revoked sign-in's stream would otherwise live on).
    await Promise.race([
      Promise.all([leaving.ended, leavingToo.ended]),
      new Promise((_, reject) => setTimeout(() => reject(new Error('streams still open')), 5000)),
    ]);

    await cloud.event(ws, { type: 'after' });
    await staying.waitFor((e) => e.type === 'after');
    expect(leaving.events.some((e) => e.type === 'after')).toBe(false);
    staying.close();
  });
});

describe('serving', () => {
  it('allows the app origin and configured origins, refuses others, never a wildcard', async () => {
    const owner = await cloud.account('cors@example.org', 'C');
    for (const [origin, allowed] of [
      ['murra://localhost', true],
      ['https://evil.example', false],
      ['null', false],
    ] as const) {
      const preflight = await fetch(`${cloud.url}/api/bootstrap`, {
        method: 'OPTIONS',
        headers: {
          origin,
          'access-control-request-method': 'PATCH',
          'access-control-request-headers': 'authorization, content-type, x-murra-workspace',
        },
      });
      const get = await cloud.call({ token: owner.token }, 'GET', '/api/bootstrap', undefined, {
        origin,
      });
      if (allowed) {
        expect(preflight.status).toBe(204);
        expect(preflight.headers.get('access-control-allow-origin')).toBe(origin);
        expect(preflight.headers.get('access-control-allow-methods')).toContain('PATCH');
        expect(preflight.headers.get('access-control-allow-headers')).toContain(
          'x-murra-workspace',
        );
        expect(get.headers.get('access-control-allow-origin')).toBe(origin);
      } else {
        expect(preflight.status).toBe(403);
        expect(preflight.headers.get('access-control-allow-origin')).toBeNull();
        expect(get.headers.get('access-control-allow-origin')).toBeNull();
      }
    }
  });

  it('refuses bodies over the limit and wrongly typed JSON without changing anything', async () => {
    const owner = await cloud.account('limits@example.org', 'L');
    const big = await cloud.call({ token: owner.token }, 'PATCH', '/api/workspace', {
      name: 'x'.repeat(2 << 20),
    });
    expect(big.status).toBe(413);
    const half = await cloud.call({ token: owner.token }, 'PATCH', '/api/workspace', {
      name: 'Would change',
      aiBlockEur: 'ten',
    });
    expect(half.status).toBe(400);
    expect(half.body.error).toBe('invalid_request');
    const boot = await cloud.call<{ workspace: { name: string } }>(
      { token: owner.token },
      'GET',
      '/api/bootstrap',
    );
    expect(boot.body.workspace.name).not.toBe('Would change');
  });
});
