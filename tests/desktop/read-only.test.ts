// A read-only Orvex connection in the real desktop binary: signed in through the loopback
// bridge with "Nur lesen" chosen on the consent page, the bot's Phone tab heads with the
// notice; "Neu verbinden" signs out and runs the desktop sign-in again, this time keeping
// "Lesen und ändern", and the notice is gone.
import { existsSync, readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_URL, TestCloud, type Account } from '../support/cloud';
import { waitFor, withApp, type AppSession } from './harness';
import { forwardService, type ServiceForward } from './service';
import { installSignInAgent } from './signin-agent';

const EMAIL = 'rosa-readonly@example.org';
const NOTICE = 'Deine Orvex-Verbindung darf nur lesen.';
const NO_TELEPHONY = 'Diese Murra Cloud ist mit keinem Telefonie-Anbieter verbunden.';

let cloud: TestCloud;
let service: ServiceForward;
let rosa: Account;
let botId = '';
let agentLog = '';

beforeAll(async () => {
  // Its pages name the forwarder's address, the one the app knows.
  cloud = await TestCloud.start({
    allowOrigins: ['murra://localhost'],
    args: ['--public-url', CLOUD_URL],
  });
  rosa = await cloud.account(EMAIL, 'Rosa Lesend');
  const made = await cloud.call<{ bot: { id: string } }>(rosa, 'POST', '/api/bots', {
    name: 'Fenna',
  });
  expect(made.status).toBe(201);
  botId = made.body.bot.id;
  service = await forwardService(cloud.port);
}, 400_000);
afterAll(async () => {
  await service?.close();
  await cloud?.dispose();
});

const shows = (app: AppSession, text: string, timeout = 30000) =>
  app.waitForPage(`document.body.innerText.includes(${JSON.stringify(text)})`, timeout);

const agentSteps = () => (existsSync(agentLog) ? readFileSync(agentLog, 'utf8') : '(never ran)');

async function signedInAsRosa(app: AppSession): Promise<void> {
  await shows(app, 'Hallo Rosa', 40000).catch((error: unknown) => {
    throw new Error(`${String(error)}\nagent log:\n${agentSteps()}`);
  });
}

async function openPhoneTab(app: AppSession): Promise<void> {
  await app.execute(
    `history.pushState(null, '', args[0]); dispatchEvent(new Event('murra:navigate'));`,
    `/bots/${botId}#phone`,
  );
  // The numbers' load answers for every manager; once its reason shows, the tab is complete.
  await shows(app, NO_TELEPHONY);
}

// What the cloud's bootstrap says of the app's current session.
const hubWrite = (app: AppSession) =>
  app.executeAsync<boolean>(
    `const r = await fetch(args[0] + '/api/bootstrap', { headers: {
       authorization: 'Bearer ' + localStorage.getItem('murra.session') } });
     return (await r.json()).hubWrite;`,
    CLOUD_URL,
  );

const noticeShown = (app: AppSession) =>
  app.execute<boolean>(`return document.body.innerText.includes(args[0]);`, NOTICE);

describe('a read-only Orvex connection in the desktop app', () => {
  it('shows the notice, and "Neu verbinden" signs in again with read and change', async () => {
    await withApp(
      async (app) => {
        await shows(app, 'Mit Orvex anmelden');
        await app.execute(
          `[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Mit Orvex anmelden')).click();`,
        );
        await signedInAsRosa(app);
        expect(await hubWrite(app)).toBe(false);

        await openPhoneTab(app);
        expect(await noticeShown(app)).toBe(true);

        const button = await app.driver.findElement(
          'xpath',
          `//div[@role='note']//button[normalize-space()='Neu verbinden']`,
        );
        await app.driver.elementClick(Object.values(button)[0] as string);
        // The second sign-in has come back to the bridge; the app then loads the workspace anew.
        await waitFor(() => (agentSteps().match(/^callback 200$/gm) ?? []).length === 2, {
          timeout: 40000,
          what: 'the second sign-in',
        }).catch((error: unknown) => {
          throw new Error(`${String(error)}\nagent log:\n${agentSteps()}`);
        });
        await app.waitForPage(`document.querySelector('.mf-sidebar') !== null`, 30000);
        expect(await hubWrite(app)).toBe(true);
        await openPhoneTab(app);
        expect(await noticeShown(app)).toBe(false);
        const steps = agentSteps();
        expect(steps.match(/^access .*$/gm)).toEqual(['access read', 'access read_write']);
        expect(steps.match(/^callback .*$/gm)).toEqual(['callback 200', 'callback 200']);
      },
      { prepareHome: (home) => (agentLog = installSignInAgent(home, EMAIL, CLOUD_URL, ['read'])) },
    );
  });
});
