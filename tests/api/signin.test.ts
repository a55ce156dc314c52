import { createHash, randomBytes } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

const b64url = (bytes: Buffer) => bytes.toString('base64url');
function makeChallenge() {
  const secret = b64url(randomBytes(32));
  const challenge = b64url(createHash('sha256').update(secret, 'utf8').digest());
  return { secret, challenge };
}

function form(fields: Record<string, string>) {
  return new URLSearchParams(fields).toString();
}

async function postForm(cloud: TestCloud, path: string, fields: Record<string, string>) {
  return fetch(cloud.url + path, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: form(fields),
    redirect: 'manual',
  });
}

function hidden(html: string, name: string): string {
  const match = new RegExp(`name="${name}" value="([^"]*)"`).exec(html);
  if (!match) throw new Error(`no ${name} in page: ${html}`);
  return match[1];
}

/** Walks the cloud's pages as a browser would: e-mail, code from the outbox, consent. */
/** POST /auth/desktop/start on the suite's cloud; the app's loopback callback by default. */
function startDesktop(challenge: string, returnTo = 'http://127.0.0.1:5000/callback') {
  return cloud.call<{ loginId: string; loginUrl: string }>(null, 'POST', '/auth/desktop/start', {
    challenge,
    returnTo,
  });
}

async function throughPages(
  cloud: TestCloud,
  loginUrl: string,
  email: string,
  decision: 'allow' | 'deny',
) {
  const page = await fetch(loginUrl);
  expect(page.status).toBe(200);
  const html = await page.text();
  const loginId = hidden(html, 'login');
  const codePage = await postForm(cloud, '/auth/login', { login: loginId, email, lang: 'de' });
  expect(codePage.status).toBe(200);
  expect(await codePage.text()).toContain('outbox');
  const mail = await cloud.mail(email);
  expect(mail.code).toMatch(/^\d{8}$/);
  const consentPage = await postForm(cloud, '/auth/code', {
    login: loginId,
    code: mail.code!,
    lang: 'en',
  });
  expect(consentPage.status).toBe(200);
  const consentHtml = await consentPage.text();
  expect(consentHtml).toContain('Allow');
  const back = await postForm(cloud, '/auth/consent', {
    login: loginId,
    consent: hidden(consentHtml, 'consent'),
    decision,
  });
  expect(back.status).toBe(303);
  return new URL(back.headers.get('location')!);
}

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: 0, allowOrigins: ['http://localhost:5190'] });
  await cloud.account('ada@example.org', 'Ada Lovelace');
});
afterAll(() => cloud?.dispose());

describe('desktop sign-in', () => {
  it('runs start, pages, mailed code, consent and exchange; a wrong secret is refused', async () => {
    const { secret, challenge } = makeChallenge();
    const returnTo = 'http://127.0.0.1:45123/callback';
    const start = await startDesktop(challenge, returnTo);
    expect(start.status).toBe(200);
    expect(start.body.loginUrl).toBe(`${cloud.url}/auth/login?login=${start.body.loginId}`);

    const back = await throughPages(cloud, start.body.loginUrl, 'ada@example.org', 'allow');
    expect(`${back.origin}${back.pathname}`).toBe(returnTo);
    expect(back.searchParams.get('state')).toBe(start.body.loginId);
    const code = back.searchParams.get('code')!;

    const wrong = await cloud.call(null, 'POST', '/auth/desktop/exchange', {
      loginId: start.body.loginId,
      code,
      secret: makeChallenge().secret,
      device: 'Desktop-App',
    });
    expect(wrong.status).toBe(400);
    expect(wrong.body.error).toBe('invalid_grant');

    const right = await cloud.call<{ token: string }>(null, 'POST', '/auth/desktop/exchange', {
      loginId: start.body.loginId,
      code,
      secret,
      device: 'Desktop-App',
    });
    expect(right.status).toBe(200);
    const boot = await cloud.call<{ people: Array<{ email: string }> }>(
      { token: right.body.token },
      'GET',
      '/api/bootstrap',
    );
    expect(boot.status).toBe(200);
    expect(boot.body.people[0].email).toBe('ada@example.org');

    const reused = await cloud.call(null, 'POST', '/auth/desktop/exchange', {
      loginId: start.body.loginId,
      code,
      secret,
      device: 'Desktop-App',
    });
    expect(reused.status).toBe(400);

    // Logout revokes the token; a second logout (and one with a made-up token) still succeeds.
    expect((await cloud.call({ token: right.body.token }, 'POST', '/auth/logout')).status).toBe(
      200,
    );
    expect((await cloud.call({ token: right.body.token }, 'GET', '/api/bootstrap')).status).toBe(
      401,
    );
    expect((await cloud.call({ token: right.body.token }, 'POST', '/auth/logout')).status).toBe(
      200,
    );
    expect((await cloud.call({ token: 'nope' }, 'POST', '/auth/logout')).status).toBe(200);
  });

  it('sends a declined consent back with error=denied and the state', async () => {
    const { challenge } = makeChallenge();
    const start = await startDesktop(challenge);
    const back = await throughPages(cloud, start.body.loginUrl, 'ada@example.org', 'deny');
    expect(back.searchParams.get('error')).toBe('denied');
    expect(back.searchParams.get('state')).toBe(start.body.loginId);
    expect(back.searchParams.get('code')).toBeNull();
  });

  it('accepts the browser return addresses of its own and configured origins', async () => {
    for (const origin of [cloud.url, 'http://localhost:5190']) {
      const { secret, challenge } = makeChallenge();
      const start = await startDesktop(challenge, `${origin}/auth/done`);
      expect(start.status).toBe(200);
      const back = await throughPages(cloud, start.body.loginUrl, 'ada@example.org', 'allow');
      expect(back.origin + back.pathname).toBe(`${origin}/auth/done`);
      const done = await cloud.call(null, 'POST', '/auth/desktop/exchange', {
        loginId: start.body.loginId,
        code: back.searchParams.get('code'),
        secret,
        device: 'Browser',
      });
      expect(done.status).toBe(200);
    }
  });

  it.each([
    'http://127.0.0.1:45123/evil',
    'http://localhost:45123/callback',
    'http://127.0.0.1:0/callback',
    'http://127.0.0.1:99999/callback',
    'https://evil.example/auth/done',
    'http://localhost:5191/auth/done',
    'http://127.0.0.1:45123/callback?x=1',
    'javascript:alert(1)',
  ])('refuses the return address %s', async (returnTo) => {
    const answer = await cloud.call(null, 'POST', '/auth/desktop/start', {
      challenge: makeChallenge().challenge,
      returnTo,
    });
    expect(answer.status).toBe(400);
  });

  it('refuses malformed starts', async () => {
    for (const body of [
      {},
      { challenge: 'short', returnTo: 'http://127.0.0.1:1/callback' },
      '{"challenge":',
      [],
    ]) {
      const answer = await cloud.call(null, 'POST', '/auth/desktop/start', body);
      expect(answer.status).toBe(400);
    }
  });

  it('refuses an expired app code and an expired mailed code', async () => {
    const { secret, challenge } = makeChallenge();
    const start = await startDesktop(challenge);
    const back = await throughPages(cloud, start.body.loginUrl, 'ada@example.org', 'allow');
    await cloud.moveClock(600);
    const late = await cloud.call(null, 'POST', '/auth/desktop/exchange', {
      loginId: start.body.loginId,
      code: back.searchParams.get('code'),
      secret,
      device: 'x',
    });
    expect(late.status).toBe(400);

    const second = await startDesktop(challenge);
    await postForm(cloud, '/auth/login', { login: second.body.loginId, email: 'ada@example.org' });
    const mail = await cloud.mail('ada@example.org');
    await cloud.moveClock(700);
    const tooLate = await postForm(cloud, '/auth/code', {
      login: second.body.loginId,
      code: mail.code!,
    });
    expect(tooLate.status).toBe(400);
  });

  it('switching the language keeps the step, what its form carried and the pending sign-in', async () => {
    await cloud.account('lin@example.org', 'Lin Sprache');
    const { secret, challenge } = makeChallenge();
    const start = await startDesktop(challenge);
    const login = start.body.loginId;
    const language = (step: string, fields: Record<string, string>) =>
      postForm(cloud, `/auth/language?step=${step}`, { login, ...fields });
    const pageLang = (html: string) => /<html lang="(\w+)">/.exec(html)?.[1];

    // Before any mail: the e-mail step, with the address typed so far.
    const emailStep = await language('email', { lang: 'de', email: 'Lin@Example.org', to: 'en' });
    const emailHtml = await emailStep.text();
    expect(emailStep.status).toBe(200);
    expect(pageLang(emailHtml)).toBe('en');
    expect(emailHtml).toContain('value="lin@example.org"');
    expect(emailHtml).toContain('formaction="/auth/language?step=email"');
    // No later step can be asked for before its time.
    expect((await language('code', { to: 'en' })).status).toBe(404);
    // An address without an account: the same answer in the other language.
    const unknown = await postForm(cloud, '/auth/login', { login, email: 'nie@example.org' });
    expect(await unknown.text()).toContain('formaction="/auth/language?step=unknown"');
    const unknownStep = await language('unknown', { email: 'nie@example.org', to: 'en' });
    const unknownHtml = await unknownStep.text();
    expect(pageLang(unknownHtml)).toBe('en');
    expect(unknownHtml).toContain('There is no Orvex account for this address yet.');
    expect(unknownHtml).toContain('email=nie%40example.org');

    await postForm(cloud, '/auth/login', { login, email: 'lin@example.org', lang: 'de' });
    const mail = await cloud.mail('lin@example.org');
    const codeStep = await language('code', { lang: 'de', code: '1234', to: 'en' });
    const codeHtml = await codeStep.text();
    expect(codeStep.status).toBe(200);
    expect(pageLang(codeHtml)).toBe('en');
    expect(codeHtml).toContain('Code from the email');
    expect(codeHtml).toContain('value="1234"');
    expect(codeHtml).toContain('lin@example.org');
    // Switching tried no code: the mailed one still works, and is the only one mailed.
    const consent = await postForm(cloud, '/auth/code', { login, code: mail.code!, lang: 'en' });
    const consentHtml = await consent.text();
    const token = hidden(consentHtml, 'consent');
    expect((await cloud.mail('lin@example.org')).code).toBe(mail.code);

    // The consent question only with its token; the code step is over.
    for (const fields of [{}, { consent: 'guessed' }] as Record<string, string>[]) {
      expect((await language('consent', { ...fields, to: 'de' })).status).toBe(404);
    }
    expect((await language('code', { code: mail.code!, to: 'de' })).status).toBe(404);
    const consentStep = await language('consent', { consent: token, access: 'read', to: 'de' });
    const switched = await consentStep.text();
    expect(consentStep.status).toBe(200);
    expect(pageLang(switched)).toBe('de');
    expect(switched).toContain('Zugriff erlauben?');
    expect(switched).toMatch(/value="read" checked/);
    expect(hidden(switched, 'consent')).toBe(token);

    const back = await postForm(cloud, '/auth/consent', {
      login,
      consent: token,
      access: 'read',
      decision: 'allow',
    });
    expect(back.status).toBe(303);
    const exchanged = await cloud.call<{ token: string }>(null, 'POST', '/auth/desktop/exchange', {
      loginId: login,
      code: new URL(back.headers.get('location')!).searchParams.get('code'),
      secret,
      device: 'Desktop-App',
    });
    expect(exchanged.status).toBe(200);
    // Once the sign-in is done, no step of it comes back in any language.
    expect((await language('consent', { consent: token, to: 'en' })).status).toBe(404);
  });

  it('registers a new account on its page and continues the sign-in with it', async () => {
    const { secret, challenge } = makeChallenge();
    const start = await startDesktop(challenge);
    const unknown = await postForm(cloud, '/auth/login', {
      login: start.body.loginId,
      email: 'new@example.org',
    });
    expect(unknown.status).toBe(404);
    expect(await unknown.text()).toContain('/auth/register?login=');
    const config = await cloud.call<{ registerUrl: string; hubUrl: string }>(
      null,
      'GET',
      '/auth/config',
    );
    expect(config.body.registerUrl).toBe(`${cloud.url}/auth/register`);
    const registerPage = await fetch(`${config.body.registerUrl}?lang=en`);
    expect(registerPage.headers.get('content-security-policy')).toContain("default-src 'self'");
    expect(await registerPage.text()).not.toContain('<script');
    const codePage = await postForm(cloud, '/auth/register', {
      login: start.body.loginId,
      name: 'Grace Hopper',
      email: 'New@Example.org',
    });
    expect(codePage.status).toBe(200);
    const mail = await cloud.mail('new@example.org');
    const consent = await postForm(cloud, '/auth/code', {
      login: start.body.loginId,
      code: mail.code!,
    });
    const html = await consent.text();
    const back = await postForm(cloud, '/auth/consent', {
      login: start.body.loginId,
      consent: hidden(html, 'consent'),
      decision: 'allow',
    });
    const code = new URL(back.headers.get('location')!).searchParams.get('code');
    const token = await cloud.call<{ token: string }>(null, 'POST', '/auth/desktop/exchange', {
      loginId: start.body.loginId,
      code,
      secret,
      device: 'Desktop-App',
    });
    const boot = await cloud.call<{
      workspace: { timeZone: string; ownerId: string };
      role: string;
      me: string;
    }>({ token: token.body.token }, 'GET', '/api/bootstrap');
    expect(boot.body.role).toBe('owner');
    expect(boot.body.workspace.ownerId).toBe(boot.body.me);
    expect(boot.body.workspace.timeZone).toBe('Europe/Berlin');
  });
});

describe('sign-in brakes', () => {
  let strict: TestCloud;
  beforeAll(async () => {
    strict = await TestCloud.start({
      port: 0,
      args: ['--limit-starts', '3', '--limit-code-tries', '3', '--limit-mails', '2'],
    });
    await strict.account('eve@example.org', 'Eve');
  });
  afterAll(() => strict?.dispose());

  it('answers too_many_requests to too many starts, mails and code tries', async () => {
    const starts = [];
    for (let i = 0; i < 4; i++) {
      starts.push(
        await strict.call<{ loginId: string; error?: string }>(
          null,
          'POST',
          '/auth/desktop/start',
          {
            challenge: makeChallenge().challenge,
            returnTo: 'http://127.0.0.1:5000/callback',
          },
        ),
      );
    }
    expect(starts.map((s) => s.status)).toEqual([200, 200, 200, 429]);
    expect(starts[3].body.error).toBe('too_many_requests');

    const login = starts[0].body.loginId;
    expect(
      (await postForm(strict, '/auth/login', { login, email: 'eve@example.org' })).status,
    ).toBe(200);
    expect(
      (await postForm(strict, '/auth/login', { login, email: 'eve@example.org' })).status,
    ).toBe(200);
    expect(
      (await postForm(strict, '/auth/login', { login, email: 'eve@example.org' })).status,
    ).toBe(429);

    const tries = [];
    for (let i = 0; i < 4; i++) {
      tries.push((await postForm(strict, '/auth/code', { login, code: '00000000' })).status);
    }
    expect(tries).toEqual([400, 400, 400, 429]);
    // Even the right code is refused while the brake holds.
    const mail = await strict.mail('eve@example.org');
    expect((await postForm(strict, '/auth/code', { login, code: mail.code! })).status).toBe(429);
  });
});
