// Model keys over real HTTP against fake providers on loopback: checked before they are
// stored, refused with the right code, sealed at rest and never sent back.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let model: FakeModelServer;
let owner: Account;
let admin: Account;
let member: Account;
const secret = 'sk-test-very-secret-key-7f3a';

beforeAll(async () => {
  model = await startFakeModel({ keys: [secret], models: ['m-small', 'm-large'] });
  cloud = await TestCloud.start({
    env: {
      MURRA_PROVIDER_URL_ANTHROPIC: model.url,
      MURRA_PROVIDER_URL_OPENAI: `${model.url}/v1`,
      MURRA_PROVIDER_URL_GROQ: 'http://127.0.0.1:9', // nothing listens there
    },
  });
  owner = await cloud.account('owner@example.test', 'Olga Owner');
  admin = await cloud.member(owner, 'admin@example.test', 'Ari Admin', 'admin');
  member = await cloud.member(owner, 'member@example.test', 'Max Member');
});

afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});

describe('saving a key', () => {
  it('checks an Anthropic key with the provider and answers the record without the key', async () => {
    const answer = await cloud.call<Json>(owner, 'PUT', '/api/keys/anthropic', { key: secret });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ provider: 'anthropic', last4: '7f3a', models: [] });
    const check = model.requests.at(-1)!;
    expect(check.path).toBe('/v1/models');
    expect(check.headers['x-api-key']).toBe(secret);
  });

  it('loads the model list of an OpenAI-compatible provider, also for an admin', async () => {
    const answer = await cloud.call<Json>(admin, 'PUT', '/api/keys/openai', { key: secret });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ provider: 'openai', models: ['m-small', 'm-large'] });
    expect(model.requests.at(-1)!.headers.authorization).toBe(`Bearer ${secret}`);
  });

  it('takes a custom server on loopback over plain http', async () => {
    const answer = await cloud.call<Json>(owner, 'PUT', '/api/keys/custom', {
      key: secret,
      baseUrl: `${model.url}/v1/`,
    });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({
      provider: 'custom',
      baseUrl: `${model.url}/v1`,
      models: ['m-small', 'm-large'],
    });
  });

  it('keeps serving other requests while a provider is slow to check a key', async () => {
    model.options.modelsDelayMs = 1500;
    try {
      const saving = cloud.call<Json>(owner, 'PUT', '/api/keys/openai', { key: secret });
      await new Promise((r) => setTimeout(r, 200));
      const started = Date.now();
      expect((await cloud.call(member, 'GET', '/api/bootstrap')).status).toBe(200);
      expect(Date.now() - started).toBeLessThan(1000);
      expect((await saving).status).toBe(200);
    } finally {
      model.options.modelsDelayMs = 0;
    }
  });

  it.each([
    ['anthropic', { key: 'sk-wrong' }, 'invalid_key'],
    ['openai', { key: 'sk-wrong' }, 'invalid_key'],
    ['groq', { key: secret }, 'unreachable'],
    ['custom', { key: secret, baseUrl: 'http://models.example.test/v1' }, 'invalid_base_url'],
    [
      'custom',
      { key: secret, baseUrl: 'https://user:pw@models.example.test/v1' },
      'invalid_base_url',
    ],
    ['custom', { key: secret, baseUrl: 'ftp://models.example.test' }, 'invalid_base_url'],
    ['custom', { key: secret }, 'invalid_base_url'],
    ['custom', { key: secret, baseUrl: 'https://127.0.0.1:9/v1' }, 'unreachable'],
  ])('%s with %j is refused as %s', async (provider, body, code) => {
    const answer = await cloud.call<Json>(owner, 'PUT', `/api/keys/${provider}`, body);
    expect(answer.status).toBeGreaterThanOrEqual(400);
    expect(answer.body.error).toBe(code);
  });

  it('is forbidden to members, for saving and removing', async () => {
    const put = await cloud.call<Json>(member, 'PUT', '/api/keys/mistral', { key: secret });
    expect([put.status, put.body.error]).toEqual([403, 'forbidden']);
    const del = await cloud.call<Json>(member, 'DELETE', '/api/keys/openai');
    expect([del.status, del.body.error]).toEqual([403, 'forbidden']);
  });
});

describe('stored keys', () => {
  it('go to every member in the bootstrap without the key itself', async () => {
    const boot = await cloud.call<Json>(member, 'GET', '/api/bootstrap');
    expect(boot.body.keys.map((k: Json) => k.provider).sort()).toEqual([
      'anthropic',
      'custom',
      'openai',
    ]);
    expect(JSON.stringify(boot.body)).not.toContain(secret);
  });

  it('are sealed at rest under a key file only the program may read', () => {
    const keyFile = path.join(cloud.dataDir, 'model-keys.key');
    expect(statSync(keyFile).mode & 0o777).toBe(0o600);
    const dump = execFileSync('sqlite3', [
      path.join(cloud.dataDir, 'murra-cloud.db'),
      '.dump',
    ]).toString();
    expect(dump).not.toContain(secret);
    expect(readFileSync(path.join(cloud.dataDir, 'murra-cloud.db')).includes(secret)).toBe(false);
    expect(cloud.log()).not.toContain(secret);
  });

  it('are removed by DELETE', async () => {
    expect((await cloud.call(admin, 'DELETE', '/api/keys/custom')).status).toBe(200);
    const boot = await cloud.call<Json>(owner, 'GET', '/api/bootstrap');
    expect(boot.body.keys.map((k: Json) => k.provider).sort()).toEqual(['anthropic', 'openai']);
  });
});
