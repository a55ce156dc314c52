// @vitest-environment node
// The client against a real HTTP server on a loopback port.
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

interface Seen {
  method: string;
  url: string;
  headers: IncomingMessage['headers'];
  body: string;
}
let seen: Seen[] = [];
let reply: { status: number; body: string } = { status: 200, body: '{}' };
let server: Server;
let base = '';

const memory = new Map<string, string>();
const storage = {
  getItem: (k: string) => memory.get(k) ?? null,
  setItem: (k: string, v: string) => void memory.set(k, v),
  removeItem: (k: string) => void memory.delete(k),
};

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = '';
    req.on('data', (c: Buffer) => (body += c.toString('utf8')));
    req.on('end', () => {
      seen.push({ method: req.method ?? '', url: req.url ?? '', headers: req.headers, body });
      res.writeHead(reply.status, { 'content-type': 'application/json' });
      res.end(reply.body);
    });
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  vi.stubGlobal('__SERVICE_BASE_URL__', base);
  vi.stubGlobal('localStorage', storage);
});
afterAll(() => new Promise<void>((r) => server.close(() => r())));
beforeEach(() => {
  seen = [];
  memory.clear();
  reply = { status: 200, body: '{}' };
  vi.resetModules();
});

async function load() {
  vi.doMock('../config', () => ({ SERVICE_BASE_URL: base }));
  const client = await import('./client');
  const endpoints = await import('./endpoints');
  const { ApiError } = await import('./error');
  return { ...client, endpoints, ApiError };
}

describe('callService', () => {
  it('sends no session or workspace headers when none is stored', async () => {
    const { callService } = await load();
    await callService('/api/bootstrap');
    expect(seen[0].headers.authorization).toBeUndefined();
    expect(seen[0].headers['x-murra-workspace']).toBeUndefined();
    expect(seen[0].headers['content-type']).toBeUndefined();
    expect(seen[0].url).toBe('/api/bootstrap');
  });

  it('sends token, workspace and JSON body; the recording type wins over JSON', async () => {
    memory.set('murra.session', 'tok1');
    memory.set('murra.workspace', 'ws9');
    const { endpoints } = await load();
    await endpoints.sendMessage('c1', 'Hallo');
    expect(seen[0]).toMatchObject({
      method: 'POST',
      url: '/api/chats/c1/messages',
      body: '{"text":"Hallo"}',
    });
    expect(seen[0].headers).toMatchObject({
      authorization: 'Bearer tok1',
      'x-murra-workspace': 'ws9',
      'content-type': 'application/json',
    });
    await endpoints.transcribe(new Blob(['abc'], { type: 'audio/ogg;codecs=opus' }), 'en');
    expect(seen[1].url).toBe('/api/transcribe?lang=en');
    expect(seen[1].headers['content-type']).toBe('audio/ogg');
    await endpoints.transcribe(new Blob(['abc']), 'de');
    expect(seen[2].headers['content-type']).toBe('audio/webm');
  });

  it('encodes a slash and a blank in path pieces', async () => {
    const { endpoints } = await load();
    await endpoints.patchBotCall('a/b c', { pinned: true });
    expect(seen[0].url).toBe('/api/bots/a%2Fb%20c');
  });

  it('encodes an integration id, so "../vault" stays one path piece', async () => {
    const { endpoints } = await load();
    await endpoints.deleteIntegration('../vault');
    await endpoints.getIntegrationActions('../vault');
    expect(seen.map((s) => s.url)).toEqual([
      '/api/integrations/..%2Fvault',
      '/api/integrations/..%2Fvault/actions',
    ]);
  });

  it.each([
    [409, '{"error":"name_taken"}', { code: 'name_taken', status: 409, message: 'name_taken' }],
    [500, '<html>oops</html>', { code: 'failed', status: 500, message: 'failed' }],
    [
      403,
      '{"error":"forbidden","message":"Nur Admins","reason":"role"}',
      { code: 'forbidden', status: 403, message: 'Nur Admins', reason: 'role' },
    ],
    [400, '{"error":"bad","reason":7}', { code: 'bad', status: 400, reason: undefined }],
  ])('turns status %i into an ApiError', async (status, body, expected) => {
    reply = { status, body };
    const { callService, ApiError } = await load();
    const error = await callService('/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject(expected);
  });

  it('answers null for an empty or non-JSON success body', async () => {
    const { callService } = await load();
    reply = { status: 200, body: '' };
    expect(await callService('/x')).toBeNull();
    reply = { status: 200, body: 'plain' };
    expect(await callService('/x')).toBeNull();
  });

  it('reports an unreachable service with status 0', async () => {
    const closed = createServer();
    await new Promise<void>((r) => closed.listen(0, '127.0.0.1', r));
    const port = (closed.address() as AddressInfo).port;
    await new Promise<void>((r) => closed.close(() => r()));
    vi.resetModules();
    vi.doMock('../config', () => ({ SERVICE_BASE_URL: `http://127.0.0.1:${port}` }));
    const fresh = await import('./client');
    const error = await fresh.callService('/x').catch((e: unknown) => e);
    expect(error).toMatchObject({ code: 'unreachable', status: 0 });
  });

  it('a 401 with a token removes it and runs the hook; without a token it only fails', async () => {
    const { callService, setSessionExpiredHook } = await load();
    const hook = vi.fn();
    setSessionExpiredHook(hook);
    reply = { status: 401, body: '{"error":"unauthorized"}' };
    await expect(callService('/x')).rejects.toMatchObject({ status: 401 });
    expect(hook).not.toHaveBeenCalled();
    memory.set('murra.session', 'old');
    await expect(callService('/x')).rejects.toMatchObject({ code: 'unauthorized', status: 401 });
    expect(hook).toHaveBeenCalledTimes(1);
    expect(memory.has('murra.session')).toBe(false);
  });

  it('reads the stored values afresh for every request', async () => {
    const { callService } = await load();
    memory.set('murra.workspace', 'a');
    await callService('/x');
    memory.set('murra.workspace', 'b');
    await callService('/x');
    expect(seen.map((s) => s.headers['x-murra-workspace'])).toEqual(['a', 'b']);
  });

  it('the frame image carries only the session headers and is no image on failure', async () => {
    memory.set('murra.session', 't');
    const { endpoints } = await load();
    reply = { status: 200, body: 'PNGDATA' };
    const url = await endpoints.browserFrameUrl('pc 1');
    expect(url).toMatch(/^blob:/);
    expect(seen[0].url).toBe('/api/computers/pc%201/browser/frame');
    expect(seen[0].headers.authorization).toBe('Bearer t');
    expect(seen[0].headers['content-type']).toBeUndefined();
    reply = { status: 404, body: '' };
    expect(await endpoints.browserFrameUrl('pc')).toBeNull();
  });
});

describe('jsonRequest', () => {
  it('adds a body only when one is given', async () => {
    const { jsonRequest } = await load();
    expect(jsonRequest('DELETE')).toEqual({ method: 'DELETE' });
    expect(jsonRequest('POST', { a: 1 })).toEqual({ method: 'POST', body: '{"a":1}' });
  });
});
