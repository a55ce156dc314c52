// Dictation's transcription over real HTTP: the cloud forwards a member's recording to the fake
// transcription server on loopback with the workspace's OpenAI (else Groq) key and maps every
// way the provider can fail to the answer the client words.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const secret = 'sk-transcribe-secret-4e21';
// The first bytes of a WebM file, then bytes that are no text at all.
const webm = Buffer.concat([Buffer.from([0x1a, 0x45, 0xdf, 0xa3]), Buffer.from([0, 255, 13, 10])]);

let openai: FakeModelServer;
let groq: FakeModelServer;
let cloud: TestCloud;
let owner: Account;
let member: Account;
let groqOwner: Account;
let keyless: Account;

async function upload(
  who: Account,
  body: Buffer | string,
  type = 'audio/webm;codecs=opus',
  lang = 'de',
  target: TestCloud = cloud,
) {
  const response = await fetch(`${target.url}/api/transcribe?lang=${lang}`, {
    method: 'POST',
    headers: {
      authorization: `Bearer ${who.token}`,
      'x-murra-workspace': who.workspaceId,
      'content-type': type,
    },
    body: typeof body === 'string' ? body : new Uint8Array(body),
  });
  const text = await response.text();
  return { status: response.status, body: (text ? JSON.parse(text) : null) as Json };
}

beforeAll(async () => {
  openai = await startFakeModel({ keys: [secret] });
  groq = await startFakeModel({ keys: [secret], transcript: 'Groq hat zugehört' });
  cloud = await TestCloud.start({
    env: {
      MURRA_TRANSCRIBE_SECONDS: '2',
      MURRA_TRANSCRIBE_PER_MINUTE: '1000',
      MURRA_PROVIDER_URL_OPENAI: `${openai.url}/v1`,
      MURRA_PROVIDER_URL_GROQ: `${groq.url}/openai/v1`,
    },
  });
  owner = await cloud.account('owner@example.test', 'Olga Owner');
  const admin = await cloud.member(owner, 'admin@example.test', 'Ari Admin', 'admin');
  member = await cloud.member(owner, 'member@example.test', 'Max Member');
  // The key is added by an admin; a plain member dictates with it.
  expect((await cloud.call(admin, 'PUT', '/api/keys/openai', { key: secret })).status).toBe(200);
  groqOwner = await cloud.account('groq@example.test', 'Greta Groq');
  expect((await cloud.call(groqOwner, 'PUT', '/api/keys/groq', { key: secret })).status).toBe(200);
  keyless = await cloud.account('nokey@example.test', 'Nora Nokey');
});

afterAll(async () => {
  await cloud?.dispose();
  await openai?.close();
  await groq?.close();
});

describe('a transcription', () => {
  it("sends a member's recording to the OpenAI key's provider and answers its text", async () => {
    const answer = await upload(member, webm);
    expect(answer).toEqual({ status: 200, body: { text: 'Hallo aus dem Diktat' } });
    const form = openai.transcriptions.at(-1)!;
    expect(form.headers.authorization).toBe(`Bearer ${secret}`);
    expect(form.fields).toEqual({
      model: 'gpt-4o-mini-transcribe',
      language: 'de',
      response_format: 'json',
    });
    expect(form.file.equals(webm)).toBe(true);
    expect([form.fileName, form.fileType]).toEqual(['audio.webm', 'audio/webm']);
  });

  it('uses the Groq key and its model when the workspace has no OpenAI key', async () => {
    const wav = Buffer.from('RIFF....WAVEfmt ');
    const answer = await upload(groqOwner, wav, 'audio/wav', 'en');
    expect(answer).toEqual({ status: 200, body: { text: 'Groq hat zugehört' } });
    const form = groq.transcriptions.at(-1)!;
    expect(form.fields).toMatchObject({ model: 'whisper-large-v3-turbo', language: 'en' });
    expect([form.fileName, form.fileType]).toEqual(['audio.wav', 'audio/wav']);
  });

  it('answers an empty text when the provider heard nothing', async () => {
    openai.options.transcript = '';
    try {
      expect(await upload(member, webm)).toEqual({ status: 200, body: { text: '' } });
    } finally {
      openai.options.transcript = 'Hallo aus dem Diktat';
    }
  });

  it('keeps serving other requests while the provider is slow', async () => {
    openai.options.transcribeDelayMs = 1200;
    try {
      const pending = upload(member, webm);
      await new Promise((r) => setTimeout(r, 200));
      const started = Date.now();
      expect((await cloud.call(owner, 'GET', '/api/bootstrap')).status).toBe(200);
      expect(Date.now() - started).toBeLessThan(800);
      expect((await pending).status).toBe(200);
    } finally {
      openai.options.transcribeDelayMs = 0;
    }
  });
});

describe('refusals', () => {
  it.each([
    ['no lang', '', 'audio/webm', webm, 400, 'invalid_request'],
    ['lang fr', 'fr', 'audio/webm', webm, 400, 'invalid_request'],
    ['a wrong type', 'de', 'audio/mpeg', webm, 415, 'unsupported_media_type'],
    ['JSON', 'de', 'application/json', '{"text":"x"}', 415, 'unsupported_media_type'],
    ['an empty body', 'de', 'audio/ogg', '', 400, 'empty_recording'],
  ])('refuses %s', async (_what, lang, type, body, status, code) => {
    const before = openai.transcriptions.length;
    const answer = await upload(member, body, type, lang);
    expect([answer.status, answer.body.error]).toEqual([status, code]);
    expect(openai.transcriptions.length).toBe(before);
  });

  it('answers 409 no_transcription_key without an OpenAI or Groq key', async () => {
    const answer = await upload(keyless, webm);
    expect([answer.status, answer.body.error]).toEqual([409, 'no_transcription_key']);
  });

  it('answers 401 without a session', async () => {
    const response = await fetch(`${cloud.url}/api/transcribe?lang=de`, {
      method: 'POST',
      headers: { 'content-type': 'audio/webm' },
      body: new Uint8Array(webm),
    });
    expect(response.status).toBe(401);
  });
});

describe('provider failures', () => {
  it.each([
    [401, 502, 'auth'],
    [403, 502, 'auth'],
    [402, 502, 'rate'],
    [429, 502, 'rate'],
    [413, 413, 'too_long'],
    [500, 502, undefined],
  ])('a provider answer %i becomes %i with reason %s', async (provider, status, reason) => {
    openai.options.transcribeStatus = provider;
    try {
      const answer = await upload(member, webm);
      expect(answer.status).toBe(status);
      expect(answer.body.reason).toBe(reason);
      expect(JSON.stringify(answer.body)).not.toContain(secret);
    } finally {
      openai.options.transcribeStatus = 200;
    }
  });

  it('a provider slower than the time limit is unreachable', async () => {
    openai.options.transcribeDelayMs = 4000;
    try {
      const answer = await upload(member, webm);
      expect([answer.status, answer.body.reason]).toEqual([502, 'unreachable']);
    } finally {
      openai.options.transcribeDelayMs = 0;
    }
  });

  it('a provider that no longer listens is unreachable', async () => {
    await groq.close();
    const answer = await upload(groqOwner, webm);
    expect([answer.status, answer.body.error, answer.body.reason]).toEqual([
      502,
      'unreachable',
      'unreachable',
    ]);
  });

  it('never writes the key into the log', () => {
    expect(cloud.log()).not.toContain(secret);
  });
});

describe('limits of their own', () => {
  let small: TestCloud;
  let person: Account;
  let other: Account;

  beforeAll(async () => {
    small = await TestCloud.start({
      args: ['--max-body-bytes', String(16 * 1024)],
      env: {
        MURRA_PROVIDER_URL_OPENAI: `${openai.url}/v1`,
        MURRA_TRANSCRIBE_PER_MINUTE: '3',
        MURRA_TRANSCRIBE_MAX_BYTES: String(64 * 1024),
      },
    });
    person = await small.account('small@example.test', 'Sam Small');
    other = await small.member(person, 'other@example.test', 'Otto Other');
    expect((await small.call(person, 'PUT', '/api/keys/openai', { key: secret })).status).toBe(200);
  });

  afterAll(async () => {
    await small?.dispose();
  });

  it('takes a recording larger than other bodies, up to its own limit', async () => {
    const big = Buffer.alloc(40 * 1024, 7);
    expect((await upload(other, big, 'audio/webm', 'de', small)).status).toBe(200);
    expect(openai.transcriptions.at(-1)!.file.length).toBe(big.length);
    const tooBig = await upload(other, Buffer.alloc(65 * 1024, 7), 'audio/webm', 'de', small);
    expect(tooBig.status).toBe(413);
    // Every other path keeps the general limit.
    const text = 'x'.repeat(40 * 1024);
    const chat = await small.call(person, 'POST', '/api/chats', { title: text });
    expect(chat.status).toBe(413);
  });

  it('allows a person the set number of dictations a minute, then 429', async () => {
    for (let i = 0; i < 3; i++) {
      expect((await upload(person, webm, 'audio/webm', 'de', small)).status).toBe(200);
    }
    const fourth = await upload(person, webm, 'audio/webm', 'de', small);
    expect([fourth.status, fourth.body.error]).toEqual([429, 'too_many_requests']);
    // Another person of the workspace still has their own.
    expect((await upload(other, webm, 'audio/webm', 'de', small)).status).toBe(200);
  });
});
