// The failure value of the runner commands as the screens hold it, and its texts.
import type { Bilingual } from '../../core/text';

export interface Failure {
  readonly code: string;
  readonly detail: string;
}

const asText = (value: unknown): string =>
  value === undefined || value === null ? '' : typeof value === 'string' ? value : String(value);

/** Any rejection of a runner command as `code` and `detail` texts. */
export function normalizeFailure(error: unknown): Failure {
  if (typeof error === 'object' && error !== null && 'code' in error) {
    const { code, detail } = error as { code: unknown; detail?: unknown };
    return { code: asText(code), detail: asText(detail) };
  }
  return { code: 'failed', detail: asText(error) };
}

const TEXTS: Record<string, Bilingual> = {
  no_engine: {
    de: 'Docker ist auf diesem PC nicht mehr zu finden.',
    en: 'Docker can no longer be found on this PC.',
  },
  engine_stopped: {
    de: 'Docker läuft nicht mehr. Starte Docker und versuch es noch einmal.',
    en: 'Docker stopped. Start Docker and try again.',
  },
  no_files: {
    de: 'Der App fehlen die Dateien des Runners. Installiere Orvex Murra neu.',
    en: 'The app is missing the runner files. Reinstall Orvex Murra.',
  },
  build_failed: {
    de: 'Docker konnte den Runner nicht bauen, oft fehlt ihm die Internetverbindung. Die Ausgabe unten nennt den Grund.',
    en: 'Docker could not build the runner, often because it has no internet connection. The output below names the reason.',
  },
  build_timeout: {
    de: 'Das Bauen dauerte über 30 Minuten und wurde abgebrochen. Prüf die Internetverbindung und versuch es noch einmal.',
    en: 'The build took over 30 minutes and was stopped. Check the internet connection and try again.',
  },
  no_image: {
    de: 'Das Runner-Image fehlt. Versuch es noch einmal.',
    en: 'The runner image is missing. Try again.',
  },
  start_failed: {
    de: 'Docker hat den Runner nicht gestartet. Die Ausgabe unten nennt den Grund.',
    en: 'Docker did not start the runner. The output below names the reason.',
  },
  url_not_allowed: {
    de: 'Diese App verbindet Runner nur mit Murra Cloud.',
    en: 'This app connects runners to Murra Cloud only.',
  },
  invalid_input: {
    de: 'Der Schlüssel passt nicht. Erzeuge einen neuen.',
    en: 'The key does not fit. Create a new one.',
  },
  no_installer: {
    de: 'Hier gibt es kein Installationsprogramm. Lade Docker von der Webseite.',
    en: 'No installer here. Get Docker from its website.',
  },
};

const OTHER: Bilingual = {
  de: 'Das hat nicht geklappt. Versuch es noch einmal.',
  en: 'That did not work. Try again.',
};

export function failureText(failure: Failure): Bilingual {
  return Object.hasOwn(TEXTS, failure.code) ? TEXTS[failure.code] : OTHER;
}

/** The failure text followed by the engine's own words, for a toast that has no disclosure. */
export function failureWithDetail(failure: Failure): Bilingual {
  const text = failureText(failure);
  const detail = failure.detail.trim();
  if (!detail) return text;
  return { de: `${text.de} ${detail}`, en: `${text.en} ${detail}` };
}
