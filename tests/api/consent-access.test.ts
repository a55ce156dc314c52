// The access a person grants on the consent page ("Nur lesen" or "Lesen und ändern", the latter
// chosen by default) stays with the session it leads to and is what the bootstrap's hubWrite
// reports, and the integrations list's `write` with it.
import { createHash, randomBytes } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

let cloud: TestCloud;

beforeAll(async () => {
  cloud = await TestCloud.start();
  await cloud.account('ada@example.test', 'Ada Lovelace');
});

afterAll(async () => {
  await cloud?.dispose();
});

function post(path: string, fields: Record<string, string>) {
  return fetch(cloud.url + path, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
    redirect: 'manual',
  });
}

function hidden(html: string, name: string): string {
  const match = new RegExp(`name="${name}" value="([^"]*)"`).exec(html);
  if (!match) throw new Error(`no ${name} in page`);
  return match[1];
}

/** Signs in through the cloud's pages up to the consent page; answers its HTML and the rest. */
async function toConsent(email: string) {
  const secret = randomBytes(32).toString('base64url');
  const challenge = createHash('sha256').update(secret, 'utf8').digest().toString('base64url');
  const start = await cloud.call<{ loginId: string }>(null, 'POST', '/auth/desktop/start', {
    challenge,
    returnTo: 'http://127.0.0.1:5000/callback',
  });
  const login = start.body.loginId;
  await post('/auth/login', { login, email, lang: 'de' });
  const mail = await cloud.mail(email);
  const page = await post('/auth/code', { login, code: mail.code!, lang: 'de' });
  expect(page.status).toBe(200);
  return { html: await page.text(), login, secret };
}

async function hubWriteAfter(access: string | undefined): Promise<unknown> {
  const { html, login, secret } = await toConsent('ada@example.test');
  const fields: Record<string, string> = {
    login,
    consent: hidden(html, 'consent'),
    decision: 'allow',
  };
  if (access !== undefined) fields.access = access;
  const back = await post('/auth/consent', fields);
  expect(back.status).toBe(303);
  const code = new URL(back.headers.get('location')!).searchParams.get('code')!;
  const exchanged = await cloud.call<{ token: string }>(null, 'POST', '/auth/desktop/exchange', {
    loginId: login,
    code,
    secret,
    device: 'Test',
  });
  expect(exchanged.status).toBe(200);
  const session = { token: exchanged.body.token };
  const boot = await cloud.call<{ hubWrite: unknown }>(session, 'GET', '/api/bootstrap');
  const listed = await cloud.call<{ integrations: unknown; write: unknown }>(
    session,
    'GET',
    '/api/integrations',
  );
  expect(listed.body).toEqual({ integrations: [], write: boot.body.hubWrite });
  return boot.body.hubWrite;
}

describe('the access chosen on the consent page', () => {
  it('offers "Nur lesen" and "Lesen und ändern", the latter chosen', async () => {
    const { html } = await toConsent('ada@example.test');
    expect(html).toContain('Nur lesen');
    expect(html).toContain('Lesen und ändern');
    expect(html).toMatch(/value="read_write" checked/);
    expect(html).not.toMatch(/value="read" checked/);
  });

  it.each([
    ['"Nur lesen"', 'read', false],
    ['"Lesen und ändern"', 'read_write', true],
    ['no choice sent', undefined, true],
  ])('with %s reaches hubWrite and the integrations', async (_, access, expected) => {
    expect(await hubWriteAfter(access)).toBe(expected);
  });
});
