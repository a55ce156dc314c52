// Desktop sign-in end to end: the real app under WebDriver, its loopback sign-in bridge, the
// real local cloud, and as default browser a small program that does the person's part on
// the cloud's sign-in pages (e-mail, the code from the outbox, consent) and follows the
// redirect back to the app's loopback listener.
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, CLOUD_URL, TestCloud } from '../support/cloud';
import { setDefaultBrowser } from './default-browser';
import { withApp } from './harness';

const EMAIL = 'desk@example.org';

// The browser's part, as a Node program the desktop opens for https and http addresses.
const AGENT = String.raw`#!/usr/bin/env node
import { appendFileSync } from 'node:fs';
const [, , url, log, email, cloud] = process.argv;
const note = (line) => appendFileSync(log, line + '\n');
const hidden = (html, name) => (html.match(new RegExp('name="' + name + '" value="([^"]*)"')) || [])[1] || '';
const post = (path, fields) => fetch(cloud + path, {
  method: 'POST',
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  body: new URLSearchParams(fields).toString(),
  redirect: 'manual',
});
try {
  note('open ' + url);
  const form = await (await fetch(url)).text();
  const login = hidden(form, 'login');
  const codeForm = await post('/auth/login', { login, lang: 'de', email });
  note('login ' + codeForm.status);
  const mail = await (await fetch(cloud + '/dev/outbox?email=' + encodeURIComponent(email))).json();
  const consentPage = await (await post('/auth/code', { login, lang: 'de', code: mail.code })).text();
  const consent = hidden(consentPage, 'consent');
  const answer = await post('/auth/consent', { login, lang: 'de', consent, decision: 'allow' });
  const back = answer.headers.get('location');
  note('back ' + back);
  const done = await fetch(back);
  note('callback ' + done.status);
} catch (error) {
  note('error ' + String(error));
}
`;

function installAgent(home: string): string {
  const log = join(home, 'agent.log');
  const program = join(home, 'sign-in-agent.mjs');
  const launcher = join(home, 'sign-in-agent.sh');
  writeFileSync(program, AGENT);
  writeFileSync(
    launcher,
    `#!/bin/sh\nexec node '${program}' "$1" '${log}' '${EMAIL}' '${CLOUD_URL}'\n`,
  );
  chmodSync(launcher, 0o755);
  setDefaultBrowser(home, 'Sign-in agent', launcher);
  return log;
}

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: CLOUD_PORT, allowOrigins: ['murra://localhost'] });
  await cloud.account(EMAIL, 'Dana Desk');
});
afterAll(() => cloud?.dispose());

describe('desktop sign-in', () => {
  it('signs in through the loopback bridge and the default browser, then loads the workspace', async () => {
    let log = '';
    await withApp(
      async (app) => {
        await app.waitForPage(`document.body.innerText.includes('Mit Orvex anmelden')`, 20000);
        await app.execute(
          `[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Mit Orvex anmelden')).click();`,
        );
        await app
          .waitForPage(`document.body.innerText.includes('Hallo Dana')`, 30000)
          .catch((error: unknown) => {
            const seen = existsSync(log) ? readFileSync(log, 'utf8') : '(agent never ran)';
            throw new Error(`${String(error)}\nagent log:\n${seen}`);
          });
        const stored = await app.execute<string | null>(
          `return localStorage.getItem('murra.session');`,
        );
        expect(stored).toBeTruthy();
        const agent = readFileSync(log, 'utf8');
        expect(agent).toMatch(/back http:\/\/127\.0\.0\.1:\d+\/callback\?code=/);
        expect(agent).toContain('callback 200');
      },
      { prepareHome: (home) => (log = installAgent(home)) },
    );
  });
});
