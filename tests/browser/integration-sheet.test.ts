// The integration sheet in Chromium. The local cloud is connected to no Orvex platform and can
// never list an integration, so a stand-in Orvex answers the six integration paths inside the
// page; everything else (session, bootstrap, events) is the real local cloud.
import type { Page, Route } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, presetSession, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
const open: BrowserSession[] = [];

beforeAll(async () => {
  cloud = await startCloud();
});
afterAll(() => cloud?.dispose());
afterEach(async () => {
  await Promise.all(open.splice(0).map((session) => session.close()));
});

const levels = [
  'read',
  'read',
  'read',
  'read',
  'write',
  'write',
  'write',
  'delete',
  'delete',
  'admin',
  'root',
];
const actions = levels.map((access, i) => ({
  name: `action_${i}`,
  title: `Aktion ${i}`,
  description: i === 3 ? 'Termine der Woche lesen' : '',
  access,
  permitted: access === 'read' || (access === 'write' && i !== 6),
}));
const presets = { read: {}, read_write: {}, full: { disabled: true } };

interface StandIn {
  requests: string[];
}

/** The stand-in Orvex for the integration paths of `page`; `write` is the connection's access. */
async function standIn(page: Page, write: boolean): Promise<StandIn> {
  const seen: StandIn = { requests: [] };
  let tests = 0;
  const json = (route: Route, body: unknown, status = 200) =>
    route.fulfill({ status, contentType: 'application/json', body: JSON.stringify(body) });
  await page.route('**/api/integrations**', (route) => {
    const request = route.request();
    const path = new URL(request.url()).pathname;
    seen.requests.push(`${request.method()} ${path}`);
    const key = `${request.method()} ${path}`;
    if (key === 'GET /api/integrations') {
      return json(route, {
        integrations: [
          {
            id: 'cal',
            name: 'Kalender',
            typeName: 'Google Calendar',
            isActive: true,
            lastUsedAt: null,
          },
          { id: 'crm', name: 'CRM', typeName: 'CRM', isActive: false, lastUsedAt: null },
        ],
        write,
      });
    }
    if (key === 'GET /api/integrations/cal/actions') return json(route, { actions });
    if (key === 'GET /api/integrations/cal/permissions') {
      return json(route, { permissions: { preset: 'mine', presets, allowed: 6, total: 11 } });
    }
    if (key === 'PUT /api/integrations/cal/permissions') {
      return json(route, { permissions: { preset: 'read', presets, allowed: 4, total: 11 } });
    }
    if (key === 'POST /api/integrations/cal/test') {
      tests += 1;
      return json(route, tests === 1 ? { ok: true } : { ok: false, message: 'Token abgelaufen.' });
    }
    if (key === 'DELETE /api/integrations/cal') return json(route, {});
    if (key === 'GET /api/integrations/crm/actions') {
      return json(route, { error: 'hub_outdated' }, 409);
    }
    if (key === 'GET /api/integrations/crm/permissions') return json(route, { permissions: null });
    return json(route, { error: 'not_found' }, 404);
  });
  return seen;
}

async function screenWith(write: boolean): Promise<{ page: Page; seen: StandIn }> {
  const ivo = await cloud.account(`ivo.${write}@example.org`, 'Ivo Integrations');
  const session = await openBrowser();
  open.push(session);
  await presetSession(session.context, ivo.token);
  const seen = await standIn(session.page, write);
  await session.page.goto(`${CLOUD_URL}/integrations`);
  return { page: session.page, seen };
}

describe('integration sheet', () => {
  it('shows presets, a custom selection, blocked actions and search, saves a preset, tests and deletes', async () => {
    const { page, seen } = await screenWith(true);
    await page.getByRole('button', { name: /Kalender/ }).click();
    const sheet = page.getByRole('dialog', { name: 'Kalender' });
    await sheet.getByText('Google Calendar · aktiv · noch nicht genutzt').waitFor();

    const choice = sheet.getByRole('radiogroup', { name: 'Rechte für diese Integration' });
    await expect(choice.getByRole('radio').allTextContents()).resolves.toEqual([
      'Nur lesen',
      'Lesen und ändern',
    ]);
    expect(await choice.getByRole('radio', { checked: true }).count()).toBe(0);
    await sheet
      .getByText(
        'Eigene Auswahl aus Orvex. 6 von 11 Aktionen erlaubt. Das gilt auch für deine Agenten in Orvex.',
      )
      .waitFor();

    // Ten actions in the four levels plus one outside them: the search shows at eleven.
    await sheet.getByText('Aktionen 11').waitFor();
    await sheet.getByText('2 von 3 erlaubt').waitFor();
    await sheet.getByText('Gesperrt durch die Rechte oben.').first().waitFor();
    expect(await sheet.getByText('Aktion 10').count()).toBe(0);
    await sheet.getByRole('searchbox', { name: 'Aktionen durchsuchen' }).fill('termine');
    await sheet.getByText('Aktion 3').waitFor();
    expect(await sheet.getByText('Aktion 4').count()).toBe(0);
    await sheet.getByRole('searchbox', { name: 'Aktionen durchsuchen' }).fill('nichts davon');
    await sheet.getByText('Keine Aktion passt zur Suche.').waitFor();

    await choice.getByRole('radio', { name: 'Nur lesen' }).click();
    await page.getByText('Kalender: Nur lesen.').waitFor();
    await expect(
      choice.getByRole('radio', { name: 'Nur lesen' }).getAttribute('aria-checked'),
    ).resolves.toBe('true');
    expect(seen.requests.filter((r) => r === 'GET /api/integrations/cal/actions')).toHaveLength(2);

    await sheet.getByRole('button', { name: 'Verbindung testen' }).click();
    await sheet.getByText('Die Verbindung steht.').waitFor();
    await sheet.getByRole('button', { name: 'Verbindung testen' }).click();
    await sheet.getByText('Die Verbindung klappt nicht. Token abgelaufen.').waitFor();

    await sheet.getByRole('button', { name: 'Löschen' }).click();
    await page.getByRole('button', { name: 'Integration löschen' }).click();
    await page.getByText('Kalender ist gelöscht.').waitFor();
    await sheet.waitFor({ state: 'detached' });
    expect(await page.getByRole('button', { name: /Kalender/ }).count()).toBe(0);
  });

  it('shows hub_outdated as information and, with read-only access, disables changes with the tooltip', async () => {
    const { page } = await screenWith(false);
    await page.getByText('Deine Orvex-Verbindung darf nur lesen.').first().waitFor();
    await page.getByRole('button', { name: /CRM/ }).click();
    const sheet = page.getByRole('dialog', { name: 'CRM' });
    await sheet
      .getByText(
        'Pausiert: Bots und Agenten nutzen sie erst wieder, wenn du sie in Orvex einschaltest.',
      )
      .waitFor();
    await sheet.getByText(/Die einzelnen Aktionen zeigt Orvex ab der nächsten Version\./).waitFor();
    await sheet
      .getByText(/Für diese Art von Integration legt Orvex keine einzelnen Rechte fest/)
      .waitFor();
    for (const name of ['Löschen', 'Verbindung testen']) {
      const button = sheet.getByRole('button', { name });
      expect(await button.isDisabled()).toBe(true);
      expect(await button.getAttribute('title')).toBe('Deine Orvex-Verbindung darf nur lesen.');
    }
  });
});
