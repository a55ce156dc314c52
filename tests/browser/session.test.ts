// A signed-in page against the real cloud: start-up while the cloud is down, a revoked
// session, and live events reaching the screen.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import {
  openBrowser,
  presetSession,
  serveFrontEnd,
  startCloud,
  type BrowserSession,
} from './harness';

let cloud: TestCloud;
let session: BrowserSession;
let front: Awaited<ReturnType<typeof serveFrontEnd>>;

beforeAll(async () => {
  cloud = await startCloud();
  front = await serveFrontEnd(0);
});
afterAll(async () => {
  await front?.close();
  await cloud?.dispose();
});
beforeEach(async () => {
  session = await openBrowser();
});
afterEach(() => session?.close());

describe('a signed-in page', () => {
  it('shows the offline loading screen while the cloud is down and loads once it returns', async () => {
    const account = await cloud.account('offline@example.org', 'Olga Offline');
    await cloud.stop();
    const { page, context } = session;
    await presetSession(context, account.token);
    await page.goto(`${front.url}/`);
    await page.getByRole('heading', { name: 'Murra Cloud ist gerade nicht erreichbar' }).waitFor();
    await page
      .getByText('Die App versucht es alle paar Sekunden weiter.', { exact: false })
      .waitFor();
    await page.getByRole('button', { name: 'Abmelden' }).waitFor();
    await cloud.restart();
    await page.getByRole('heading', { name: 'Hallo Olga' }).waitFor({ timeout: 15000 });
  });

  it('returns to the sign-in screen with its toast when the session is revoked', async () => {
    const account = await cloud.account('revoked@example.org', 'Rita Revoked');
    const { page, context } = session;
    await presetSession(context, account.token);
    await page.goto(`${CLOUD_URL}/team`);
    await page.getByRole('heading', { name: 'Team', level: 1 }).waitFor({ timeout: 15000 });
    const revoked = await fetch(`${CLOUD_URL}/auth/logout`, {
      method: 'POST',
      headers: { authorization: `Bearer ${account.token}` },
    });
    expect(revoked.ok).toBe(true);
    // The next request the page makes learns that the session is over.
    await cloud.event(account.workspaceId, { type: 'refresh' });
    await page
      .getByText('Deine Anmeldung ist abgelaufen. Melde dich bitte erneut an.')
      .waitFor({ timeout: 20000 });
    await page.getByRole('heading', { name: 'Deine Murra wartet auf dich' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('murra.session'))).toBeNull();
    expect(await page.evaluate(() => localStorage.getItem('murra.workspace'))).toBe(
      account.workspaceId,
    );
  });

  it('an event sent by the cloud reaches the store and the screen', async () => {
    const account = await cloud.account('events@example.org', 'Emil Event');
    const { page, context } = session;
    await presetSession(context, account.token);
    await page.goto(`${CLOUD_URL}/`);
    await page.getByRole('heading', { name: 'Hallo Emil' }).waitFor({ timeout: 15000 });
    // The stream is connected once the offline banner is gone and events flow; send until seen.
    const chat = {
      id: 'ch_event_test',
      kind: 'group',
      title: { de: 'Ereignisgruppe', en: 'Event group' },
      members: [account.personId],
    };
    await expect
      .poll(
        async () => {
          await cloud.event(account.workspaceId, { type: 'chat.created', chat });
          return page.getByText('Ereignisgruppe').count();
        },
        { timeout: 15000, interval: 1000 },
      )
      .toBeGreaterThan(0);
    expect(await page.evaluate(() => localStorage.getItem('murra.workspace'))).toBe(
      account.workspaceId,
    );
  });
});
