// Desktop sign-in end to end: the real app under WebDriver, its loopback sign-in bridge, the
// real local cloud, and as default browser a small program that does the person's part on
// the cloud's sign-in pages (e-mail, the code from the outbox, consent) and follows the
// redirect back to the app's loopback listener.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, CLOUD_URL, TestCloud } from '../support/cloud';
import { installSignInAgent } from './signin-agent';
import { agentPages, installChromiumSignInAgent } from './signin-chromium-agent';
import { withApp } from './harness';

const EMAIL = 'desk@example.org';
const EMAIL_EN = 'desk-en@example.org';
const repoRoot = resolve(new URL('../..', import.meta.url).pathname);

let cloud: TestCloud;
beforeAll(async () => {
  cloud = await TestCloud.start({ port: CLOUD_PORT, allowOrigins: ['murra://localhost'] });
  await cloud.account(EMAIL, 'Dana Desk');
  await cloud.account(EMAIL_EN, 'Erin Desk');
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
      { prepareHome: (home) => (log = installSignInAgent(home, EMAIL, CLOUD_URL)) },
    );
  });

  it('an app in English opens the account pages in English in a real browser, each one accessible', async () => {
    let log = '';
    await withApp(
      async (app) => {
        await app.waitForPage(`document.body.innerText.includes('Mit Orvex anmelden')`, 20000);
        await app.execute(
          `[...document.querySelectorAll('[role=radio]')].find((b) => b.textContent === 'EN').click();`,
        );
        await app.waitForPage(`document.body.innerText.includes('Sign in with Orvex')`, 10000);
        await app.execute(
          `[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Sign in with Orvex')).click();`,
        );
        await app
          .waitForPage(`document.body.innerText.includes('Hello Erin')`, 150000)
          .catch((error: unknown) => {
            const seen = existsSync(log) ? readFileSync(log, 'utf8') : '(agent never ran)';
            throw new Error(`${String(error)}\nagent log:\n${seen}`);
          });
        const agent = readFileSync(log, 'utf8');
        expect(agent).toMatch(/^open http:\/\/127\.0\.0\.1:\d+\/auth\/login\?login=\S+&lang=en$/m);
        expect(agentPages(agent)).toEqual(
          ['signin', 'code', 'consent'].map((name) => ({
            name,
            lang: 'en',
            violations: [],
            overflow: 0,
          })),
        );
        expect(agent).toContain('callback 200');
      },
      {
        prepareHome: (home) =>
          (log = installChromiumSignInAgent(home, EMAIL_EN, CLOUD_URL, repoRoot)),
      },
    );
  });
});
