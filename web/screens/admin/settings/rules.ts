// Rules of the settings sections. Pure: everything comes in as arguments.
import type { Bilingual } from '../../../core/text';
import { settingsTexts } from './texts';

export const DEFAULT_TIME_ZONE = 'Europe/Berlin';

/** The platform's own list of time-zone names; empty where it has none. */
export function platformTimeZones(): string[] {
  try {
    return Intl.supportedValuesOf('timeZone');
  } catch {
    return [];
  }
}

/** The zones to offer: the platform's, with the workspace's zone first when the list lacks it. */
export function timeZoneChoices(
  supported: readonly string[],
  current: string | undefined,
): string[] {
  const zone = current || DEFAULT_TIME_ZONE;
  return supported.includes(zone) ? [...supported] : [zone, ...supported];
}

/** A zone as people read it: "America/New_York" → "America/New York". */
export function zoneLabel(zone: string): string {
  return zone.replaceAll('_', ' ');
}

/** Whether the name's Save button may be pressed. */
export function mayStoreName(draft: string, current: string, saving: boolean): boolean {
  const trimmed = draft.trim();
  return !saving && trimmed !== '' && trimmed !== current;
}

/** The hint under the account row, with the e-mail address when the person has one. */
export function accountHint(email: string | undefined): Bilingual {
  return email
    ? {
        de: `Angemeldet mit Orvex als ${email}. Telefonie und Nummern laufen über dieses Orvex-Konto.`,
        en: `Signed in with Orvex as ${email}. Telephony and numbers run through this Orvex account.`,
      }
    : {
        de: 'Angemeldet mit Orvex. Telefonie und Nummern laufen über dieses Orvex-Konto.',
        en: 'Signed in with Orvex. Telephony and numbers run through this Orvex account.',
      };
}

/** The switch's hint, continued by the read-only note while bots may use a read-only connection. */
export function botsUseHubHint(botsUseHub: boolean, hubWrite: boolean): Bilingual {
  const base = settingsTexts.botsUseHubHint;
  if (!botsUseHub || hubWrite) return base;
  const more = settingsTexts.readOnly;
  return { de: `${base.de} ${more.de}`, en: `${base.en} ${more.en}` };
}
