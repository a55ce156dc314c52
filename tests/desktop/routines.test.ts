// One Run now in the real desktop binary: the routines screen of the app, reached through its
// sidebar, starts a routine on a real local cloud (at the service address the app is handed, through a
// small forwarding server); the toast, then the finished run show, and the bot's answer from a
// fake model on loopback lands in the chat.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, TestCloud, type Account } from '../support/cloud';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { showSignedIn, withApp } from './harness';

const KEY = 'sk-ant-desktop-routine-1';
const REPLY = 'Das Briefing ist fertig.';

let model: FakeModelServer;
let cloud: TestCloud;
let ada: Account;
let chatId: string;

beforeAll(async () => {
  model = await startFakeModel({ keys: [KEY], reply: () => REPLY });
  cloud = await TestCloud.start({
    port: CLOUD_PORT,
    env: { MURRA_PROVIDER_URL_ANTHROPIC: model.url },
  });
  ada = await cloud.account('ada-desktop-routine@example.org', 'Ada Lovelace');
  expect((await cloud.call(ada, 'PUT', '/api/keys/anthropic', { key: KEY })).status).toBe(200);
  const made = await cloud.call<{ bot: { id: string }; chat: { id: string } }>(
    ada,
    'POST',
    '/api/bots',
    { name: 'Nova' },
  );
  chatId = made.body.chat.id;
  const routine = await cloud.call(ada, 'POST', '/api/routines', {
    botId: made.body.bot.id,
    title: 'Briefing',
    prompt: 'Fass zusammen.',
    kind: 'weekdays',
    time: '08:00',
    day: 1,
  });
  expect(routine.status).toBe(201);
}, 400_000);
afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});

describe('routines in the desktop app', () => {
  it('runs a routine now and shows how it went', async () => {
    await withApp(async (app) => {
      await showSignedIn(app, ada);
      await app.waitForPage(`document.querySelector('a[href="/routines"]') !== null`, 15000);
      const link = await app.driver.findElement('css selector', 'a[href="/routines"]');
      await app.driver.elementClick(Object.values(link)[0] as string);
      await app.waitForPage(`document.querySelector('.rt-row__run') !== null`, 15000);
      const run = await app.driver.findElement('css selector', '.rt-row__run');
      await app.driver.elementClick(Object.values(run)[0] as string);
      await app.waitForPage(`document.body.innerText.includes('„Briefing“ läuft.')`, 15000);
      await app.waitForPage(
        `[...document.querySelectorAll('.rt-row__status')].some((e) => /zuletzt \\d+\\. /.test(e.textContent))`,
        30000,
      );
    });
    const messages = (
      await cloud.call<{ messages: { kind: string; text?: { de: string } }[] }>(
        ada,
        'GET',
        `/api/chats/${chatId}/messages`,
      )
    ).body.messages;
    expect(messages.map((m) => m.kind)).toEqual(['routine', 'text']);
    expect(messages[1].text?.de).toBe(REPLY);
  });
});
