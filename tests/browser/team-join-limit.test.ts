// The join sheet against a cloud with a low limit of join attempts.
import { afterAll, afterEach, beforeAll, expect, it } from 'vitest';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let session: BrowserSession | null = null;

beforeAll(async () => {
  cloud = await startCloud({ args: ['--limit-joins', '2'] });
});
afterAll(() => cloud?.dispose());
afterEach(() => session?.close());

it('tells the person to wait once the join attempts are used up', async () => {
  const person = await cloud.account('tries@example.org', 'Tim Tries');
  session = await openBrowser();
  await presetSession(session.context, person.token);
  const { page } = session;
  await page.goto(`${CLOUD_URL}/team?join=1`);
  const texts: string[] = [];
  for (const code of ['MURRA-AAAA-AAAA-AAA1', 'MURRA-AAAA-AAAA-AAA2', 'MURRA-AAAA-AAAA-AAA3']) {
    // A fresh sheet each time, so every answer shows on its own.
    if (texts.length) await page.getByRole('button', { name: 'Mit Code beitreten' }).click();
    const sheet = page.getByRole('dialog', { name: 'Mit Code beitreten' });
    const field = sheet.getByLabel('Einladungscode');
    await field.fill(code);
    await field.press('Enter');
    texts.push((await sheet.getByRole('alert').textContent()) ?? '');
    await sheet.getByRole('button', { name: 'Abbrechen' }).click();
  }
  expect(texts).toEqual([
    'Dieser Code ist ungültig, abgelaufen oder wurde schon benutzt.',
    'Dieser Code ist ungültig, abgelaufen oder wurde schon benutzt.',
    'Zu viele Versuche. Warte ein paar Minuten.',
  ]);
});
