import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { get, update } from '../../../core/store';
import type { Role } from '../../../core/store/types';
import { jsonAnswer, testPerson, testWorkspace } from '../../../core/testing/fixtures';
import { clearToast } from '../../../core/toast/toast';
import { setBotsUseHub } from './bots-use-hub';
import {
  accountHint,
  botsUseHubHint,
  mayStoreName,
  platformTimeZones,
  timeZoneChoices,
  zoneLabel,
} from './rules';
import { SettingsScreen } from './SettingsScreen';

function seed(role: Role, extra: Parameters<typeof testWorkspace>[1] = {}) {
  update(() =>
    testWorkspace('p1', {
      phase: 'ready',
      workspace: { id: 'ws1', name: 'Studio', role, timeZone: 'Mars/Olympus' },
      people: [{ ...testPerson('p1', 'Ada Lovelace', role), email: 'ada@example.org' }],
      ...extra,
    }),
  );
}

afterEach(() => {
  cleanup();
  clearToast();
  vi.restoreAllMocks();
});

describe('account texts', () => {
  it.each([
    [
      'ada@example.org',
      'Angemeldet mit Orvex als ada@example.org. Telefonie und Nummern laufen über dieses Orvex-Konto.',
    ],
    [undefined, 'Angemeldet mit Orvex. Telefonie und Nummern laufen über dieses Orvex-Konto.'],
    ['', 'Angemeldet mit Orvex. Telefonie und Nummern laufen über dieses Orvex-Konto.'],
  ])('with e-mail %s', (email, de) => {
    expect(accountHint(email).de).toBe(de);
  });

  const readOnly = 'Deine Verbindung darf nur lesen, Änderungen sind damit aus.';
  it.each([
    [true, false, true],
    [true, true, false],
    [false, false, false],
    [false, true, false],
  ])('botsUseHub %s, hubWrite %s: read-only note %s', (on, write, shown) => {
    const hint = botsUseHubHint(on, write).de;
    expect(hint.startsWith('Fragst du einen Bot, sieht er in deinem Konto nach')).toBe(true);
    expect(hint.endsWith(` ${readOnly}`)).toBe(shown);
  });
});

describe('workspace rules', () => {
  it.each([
    ['Studio', 'Studio', false, false],
    ['  Studio  ', 'Studio', false, false],
    ['   ', 'Studio', false, false],
    ['', 'Studio', false, false],
    ['Nord', 'Studio', false, true],
    [' Nord ', 'Studio', false, true],
    ['Nord', 'Studio', true, false],
  ])('draft %j against %j (saving %s): Save %s', (draft, current, saving, enabled) => {
    expect(mayStoreName(draft, current, saving)).toBe(enabled);
  });

  it("offers the platform's zones, the workspace's own first when the list lacks it", () => {
    expect(timeZoneChoices(['Asia/Tokyo', 'Europe/Berlin'], 'Europe/Berlin')).toEqual([
      'Asia/Tokyo',
      'Europe/Berlin',
    ]);
    expect(timeZoneChoices(['Asia/Tokyo'], 'Mars/Olympus')).toEqual(['Mars/Olympus', 'Asia/Tokyo']);
    expect(timeZoneChoices(['Asia/Tokyo'], undefined)).toEqual(['Europe/Berlin', 'Asia/Tokyo']);
    expect(zoneLabel('America/Argentina/Buenos_Aires')).toBe('America/Argentina/Buenos Aires');
    expect(platformTimeZones()).toContain('Europe/Berlin');
  });
});

describe('Set botsUseHub', () => {
  it('turns on at once and says so', async () => {
    seed('member', { botsUseHub: false });
    const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({}));
    const done = setBotsUseHub(true);
    expect(get().botsUseHub).toBe(true);
    await done;
    expect(fetch.mock.calls[0][1]?.body).toBe(JSON.stringify({ botsUseHub: true }));
    expect(get().toast?.text.de).toBe(
      'Bots können jetzt in deinem Orvex-Konto nachsehen. Änderungen gibst du jedes Mal frei.',
    );
  });

  it('turns off and says so', async () => {
    seed('member', { botsUseHub: true });
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({}));
    await setBotsUseHub(false);
    expect(get().botsUseHub).toBe(false);
    expect(get().toast?.text.de).toBe('Bots nutzen dein Orvex-Konto nicht mehr.');
  });

  it('flips back when the service cannot be reached', async () => {
    seed('member', { botsUseHub: false });
    vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('Failed to fetch'));
    await setBotsUseHub(true);
    expect(get().botsUseHub).toBe(false);
    expect(get().toast?.text.de).toBe(
      'Nicht gespeichert. Murra Cloud ist gerade nicht erreichbar.',
    );
  });
});

describe('settings screen', () => {
  it('shows the sections in order and lets a member read the workspace only', () => {
    seed('member');
    render(<SettingsScreen />);
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual([
      'Darstellung',
      'Workspace',
      'KI',
      'Konto',
    ]);
    expect(screen.getByText('Für dich und den Workspace Studio.')).toBeTruthy();
    const name = screen.getByLabelText('Name des Workspaces') as HTMLInputElement;
    expect(name.disabled).toBe(true);
    expect(screen.getByText('Ändern können Inhaber und Admins.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Speichern' })).toBeNull();
    const zone = screen.getByLabelText('Zeitzone') as HTMLSelectElement;
    expect(zone.disabled).toBe(true);
    // A zone the platform does not know is still shown, first.
    expect(zone.value).toBe('Mars/Olympus');
    expect(zone.options[0].value).toBe('Mars/Olympus');
  });

  it('lets an admin save a changed name, and refills the field when the name changes', async () => {
    seed('admin');
    const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({}));
    render(<SettingsScreen />);
    const name = screen.getByLabelText('Name des Workspaces') as HTMLInputElement;
    const form = name.closest('form') as HTMLFormElement;
    const save = within(form).getByRole('button', { name: 'Speichern' }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.input(name, { target: { value: 'Studio  ' } });
    expect(save.disabled).toBe(true);
    fireEvent.input(name, { target: { value: ' Nord ' } });
    expect(save.disabled).toBe(false);
    fireEvent.submit(form);
    await screen.findByText('Für dich und den Workspace Nord.');
    const patch = fetch.mock.calls.find(([, init]) => init?.method === 'PATCH');
    expect(patch?.[1]?.body).toBe(JSON.stringify({ name: 'Nord' }));
    expect(get().toast?.text.de).toBe('Name gespeichert.');
    update((s) => ({ workspace: s.workspace && { ...s.workspace, name: 'Süd' } }));
    await screen.findByDisplayValue('Süd');
  });
});
