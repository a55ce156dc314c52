// Team, settings and More in the real desktop binary against a real local cloud: the invite
// code reaches the X clipboard, signing out from the settings screen ends the session, and
// the More screen works from the tab bar at the window's minimum width; the platform's time
// zones are all accepted.
import { execFile, spawn } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';
import { display, showSignedIn, waitFor, withApp, type AppSession } from './harness';
import { forwardService, type ServiceForward } from './service';

// The window's smallest size (the shell's configuration).
const MIN_WIDTH = 420;

let cloud: TestCloud;
let service: ServiceForward;

beforeAll(async () => {
  cloud = await TestCloud.start();
  service = await forwardService(cloud.port);
}, 400_000);
afterAll(async () => {
  await service?.close();
  await cloud?.dispose();
});

/** The X clipboard's text as another program on the same display reads it, or null. */
async function clipboardText(): Promise<string | null> {
  const env = { ...process.env, DISPLAY: await display() };
  return new Promise((done) =>
    execFile('xclip', ['-o', '-selection', 'clipboard'], { env, timeout: 5000 }, (error, out) =>
      done(error ? null : out),
    ),
  );
}

/** Puts `text` on the X clipboard from another program (xclip serves it until replaced). */
async function offerClipboard(text: string): Promise<void> {
  const env = { ...process.env, DISPLAY: await display() };
  const child = spawn('xclip', ['-i', '-selection', 'clipboard'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  child.stdin.end(text);
  await waitFor(async () => (await clipboardText()) === text, {
    what: 'xclip to own the clipboard',
  });
}

/** Where the element found by `xpath` sits on the page (null while there is none). */
function placeOf(app: AppSession, xpath: string): Promise<string | null> {
  return app.execute<string | null>(
    `const node = document.evaluate(args[0], document, null, 9, null).singleNodeValue;
     if (!node) return null;
     const box = node.getBoundingClientRect();
     return [box.x, box.y + scrollY, box.width, box.height].join(' ');`,
    xpath,
  );
}

/**
 * Clicks the element found by an XPath expression, as a person would (a user activation),
 * once it has stopped moving: sections that load later push it down, and a click aimed at
 * where it was would land elsewhere. Tries again while it is still entering.
 */
async function click(app: AppSession, xpath: string): Promise<void> {
  let last: string | null = null;
  await waitFor(
    async () => {
      const place = await placeOf(app, xpath);
      const steady = place !== null && place === last;
      last = place;
      if (!steady) return false;
      const element = await app.driver.findElement('xpath', xpath);
      if ('error' in element) return false;
      await app.driver.elementClick(Object.values(element)[0] as string);
      return true;
    },
    { what: `a click on ${xpath}`, interval: 300 },
  );
}

const button = (text: string) => `//button[normalize-space(.)=${JSON.stringify(text)}]`;

describe('team, settings and More in the desktop app', () => {
  it('"Kopieren" puts the invite code on the X clipboard and then reads "Kopiert"', async () => {
    const owner = await cloud.account('desk.owner@example.org', 'Olga Owner');
    const copied = await withApp(async (app) => {
      await showSignedIn(app, owner);
      await app.driver.navigateTo('murra://localhost/team?invite=1');
      await click(app, button('Code erzeugen'));
      const shown = await app.waitForPage<string>(
        `document.querySelector('.team-code__value')?.textContent`,
      );
      await offerClipboard('stale text');
      await click(app, button('Kopieren'));
      await app.waitForPage(
        `document.evaluate(${JSON.stringify(button('Kopiert'))}, document, null, 9, null).singleNodeValue !== null`,
      );
      const text = await clipboardText();
      expect(text).toBe(shown);
      return text ?? '';
    });
    // What reached the clipboard is the working code: it lets another person in.
    const guest = await cloud.account('desk.guest@example.org', 'Gil Guest');
    const joined = await cloud.call<{ workspace: { id: string } }>(
      { token: guest.token },
      'POST',
      '/api/invites/join',
      { code: copied },
    );
    expect(joined.status).toBe(200);
    expect(joined.body.workspace.id).toBe(owner.workspaceId);
  });

  it('signing out from the settings screen returns to the sign-in screen and ends the session', async () => {
    const person = await cloud.account('desk.leaver@example.org', 'Lea Leaver');
    await withApp(async (app) => {
      await showSignedIn(app, person);
      // Into the settings through the account menu at the foot of the sidebar.
      await click(app, `//button[contains(@class, 'mf-me')]`);
      await click(app, `//*[@role='menuitem' and normalize-space(.)='Einstellungen']`);
      // The AI sections come in last; the account section sits below them.
      await app.waitForPage(
        `location.pathname === '/settings' && document.getElementById('ai-spend') !== null`,
      );
      await click(app, `//section[@id='account']${button('Abmelden')}`);
      // The sign-in screen, and the address back at the start.
      await app.waitForPage(
        `document.querySelector('.m-signin') !== null && location.pathname === '/'`,
      );
      expect(
        await app.execute<string | null>(`return localStorage.getItem('murra.session')`),
      ).toBeNull();
    });
    const after = await cloud.call(person, 'GET', '/api/bootstrap');
    expect(after.status).toBe(401);
  });

  it('every time-zone name the desktop binary offers is accepted by the cloud', async () => {
    const owner = await cloud.account('desk.zones@example.org', 'Zora Zone');
    const zones = await withApp(async (app) => {
      await showSignedIn(app, owner);
      await app.driver.navigateTo('murra://localhost/settings');
      await app.waitForPage(`document.querySelectorAll('#settings-ws-zone option').length > 0`);
      const offered = await app.execute<string[]>(
        `return [...document.querySelectorAll('#settings-ws-zone option')].map((o) => o.value)`,
      );
      const listed = await app.execute<string[]>(`return Intl.supportedValuesOf('timeZone')`);
      // The select offers every zone of the platform.
      expect(listed.filter((zone) => !offered.includes(zone))).toEqual([]);
      return listed;
    });
    expect(zones.length).toBeGreaterThan(300);
    const refused: string[] = [];
    for (const timeZone of zones) {
      // Once more when the cloud closed a kept-alive connection just as it was reused (the
      // change is idempotent).
      const patch = () => cloud.call(owner, 'PATCH', '/api/workspace', { timeZone });
      const answer = await patch().catch(patch);
      if (answer.status !== 200) refused.push(timeZone);
    }
    expect(refused).toEqual([]);
  });

  it('the More screen opens from the tab bar at the minimum window width and switches workspaces', async () => {
    const owner = await cloud.account('desk.more@example.org', 'Mona More');
    const other = await cloud.account('desk.other@example.org', 'Gero Other');
    await cloud.addMember(other.workspaceId, owner.personId, 'member');
    await withApp(async (app) => {
      await showSignedIn(app, owner);
      // Asked for less than the smallest size, the window stops at its minimum.
      await app.driver.setWindowRect(null, null, 300, 800);
      const rect = await waitFor(
        async () => {
          const now = await app.driver.getWindowRect();
          return now.width === MIN_WIDTH ? now : null;
        },
        { what: 'the window at its minimum width' },
      );
      expect(rect.width).toBe(MIN_WIDTH);
      await app.waitForPage(
        `getComputedStyle(document.querySelector('.mf-tabbar')).display !== 'none'`,
      );
      await click(app, `//nav[contains(@class, 'mf-tabbar')]//a[@href='/more']`);
      await app.waitForPage(
        `document.querySelector('h1')?.textContent === 'Mehr' && location.pathname === '/more'`,
      );
      // Nothing sticks out sideways at this width.
      expect(
        await app.execute<boolean>(
          'return document.documentElement.scrollWidth <= document.documentElement.clientWidth',
        ),
      ).toBe(true);
      await click(app, `//button[contains(normalize-space(.), 'Murra von Gero')]`);
      await app.waitForPage(
        `localStorage.getItem('murra.workspace') === ${JSON.stringify(other.workspaceId)} && location.pathname === '/'`,
      );
    });
  });
});
