// The dictation's messages and which failure gives which, in the order they are matched.
import { ApiError } from '../../../core/api';
import type { Bilingual } from '../../../core/text/bilingual';

export const dictationTexts = {
  noWayDesktop: {
    de: 'Diktieren braucht in der Desktop-App einen OpenAI- oder Groq-Schlüssel unter Einstellungen, KI.',
    en: 'Dictation in the desktop app needs an OpenAI or Groq key under Settings, AI.',
  },
  noWayBrowser: {
    de: 'Dieser Browser kann nicht selbst diktieren. Mit einem OpenAI- oder Groq-Schlüssel unter Einstellungen, KI geht es trotzdem.',
    en: 'This browser cannot take dictation itself. With an OpenAI or Groq key under Settings, AI it works anyway.',
  },
  nothing: {
    de: 'Im Diktat war nichts zu verstehen.',
    en: 'Nothing in the dictation could be understood.',
  },
  blocked: {
    de: 'Das Mikrofon ist gesperrt. Erlaube es in den Einstellungen des Browsers oder des Systems.',
    en: 'The microphone is blocked. Allow it in the browser or system settings.',
  },
  noMicrophone: { de: 'Kein Mikrofon gefunden.', en: 'No microphone found.' },
  busy: {
    de: 'Das Mikrofon wird gerade von einem anderen Programm benutzt.',
    en: 'Another program is using the microphone.',
  },
  network: {
    de: 'Die Spracherkennung des Browsers ist gerade nicht erreichbar.',
    en: "The browser's speech recognition is not reachable right now.",
  },
  tooMany: {
    de: 'Zu viele Diktate in kurzer Zeit. Warte bitte eine Minute.',
    en: 'Too many dictations in a short time. Please wait a minute.',
  },
  tooLong: { de: 'Die Aufnahme ist zu lang.', en: 'The recording is too long.' },
  auth: {
    de: 'Der Anbieter hat den Schlüssel für das Diktat abgelehnt. Prüf ihn unter Einstellungen, KI.',
    en: 'The provider rejected the key for dictation. Check it under Settings, AI.',
  },
  rate: {
    de: 'Der Anbieter nimmt gerade keine Diktate an. Vielleicht ist das Guthaben dort aufgebraucht.',
    en: 'The provider is not taking dictations right now. Maybe the credit there is used up.',
  },
  unreachable: {
    de: 'Murra Cloud oder der Anbieter ist gerade nicht erreichbar.',
    en: 'Murra Cloud or the provider is not reachable right now.',
  },
  general: {
    de: 'Das Diktat hat nicht geklappt. Versuch es bitte noch einmal.',
    en: 'Dictation did not work. Please try again.',
  },
} as const satisfies Record<string, Bilingual>;

const t = dictationTexts;

export function noWayMessage(desktop: boolean): Bilingual {
  return desktop ? t.noWayDesktop : t.noWayBrowser;
}

/** A failed transcription request, matched row by row. */
export function transcriptionMessage(error: unknown, desktop: boolean): Bilingual {
  if (!(error instanceof ApiError)) return t.general;
  if (error.code === 'no_transcription_key') return noWayMessage(desktop);
  if (error.status === 429) return t.tooMany;
  if (error.status === 413 || error.reason === 'too_long') return t.tooLong;
  if (error.reason === 'auth') return t.auth;
  if (error.reason === 'rate') return t.rate;
  if (error.code === 'unreachable' || error.reason === 'unreachable') return t.unreachable;
  return t.general;
}

/** A refused microphone request, by the name of the platform's error. */
export function microphoneMessage(error: unknown): Bilingual {
  const name = error instanceof Error || error instanceof DOMException ? error.name : '';
  if (name === 'NotAllowedError' || name === 'SecurityError') return t.blocked;
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return t.noMicrophone;
  if (name === 'NotReadableError') return t.busy;
  return t.general;
}

/** A speech recognition error code ("no-speech" and "aborted" are never reported). */
export function recognitionMessage(code: string): Bilingual {
  if (code === 'not-allowed' || code === 'service-not-allowed') return t.blocked;
  if (code === 'audio-capture') return t.noMicrophone;
  if (code === 'network') return t.network;
  return t.general;
}
