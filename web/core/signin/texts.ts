// Every text of signing in, in both languages.
import type { Bilingual } from '../text/bilingual';

export const signInErrors: Record<string, Bilingual> = {
  unreachable: {
    de: 'Murra Cloud ist gerade nicht erreichbar. Prüfe deine Verbindung und versuch es noch einmal.',
    en: 'Murra Cloud cannot be reached right now. Check your connection and try again.',
  },
  denied: {
    de: 'Du hast den Zugriff im Browser abgelehnt. Ohne ihn kann deine Murra nicht für dich arbeiten.',
    en: 'You declined access in the browser. Without it your murra cannot work for you.',
  },
  failed: {
    de: 'Die Anmeldung hat nicht geklappt. Versuch es bitte noch einmal.',
    en: 'Signing in did not work. Please try again.',
  },
  not_configured: {
    de: 'Die Anmeldung ist auf diesem Murra-Cloud-Server noch nicht eingerichtet.',
    en: 'Sign-in is not set up on this Murra Cloud server yet.',
  },
  too_many_requests: {
    de: 'Zu viele Versuche hintereinander. Warte ein paar Minuten und versuch es dann noch einmal.',
    en: 'Too many attempts in a row. Wait a few minutes, then try again.',
  },
};

/** The text for a sign-in error code; unknown codes read as "failed". */
export function signInErrorText(code: string): Bilingual {
  return signInErrors[code] ?? signInErrors.failed;
}

export const signInTexts = {
  language: { de: 'Sprache', en: 'Language' },
  heading: { de: 'Deine Murra wartet auf dich', en: 'Your murra is waiting for you' },
  intro: {
    de: 'Bots, die mit dir arbeiten: im Chat, auf deinem eigenen Rechner und am Telefon über Orvex. Bevor sie anrufen, fragen sie dich.',
    en: 'Bots that work with you: in the chat, on your own computer and on the phone through Orvex. Before they call, they ask you.',
  },
  continueInBrowser: { de: 'Im Browser geht es weiter', en: 'Continue in your browser' },
  waitingBody: {
    de: 'Melde dich dort mit deinem Orvex-Konto an und erlaube Orvex Murra den Zugriff. Danach geht es hier von selbst weiter.',
    en: 'Sign in there with your Orvex account and allow Orvex Murra access. Then it continues here on its own.',
  },
  waitingStatus: { de: 'Wartet auf den Browser', en: 'Waiting for the browser' },
  reopen: { de: 'Seite erneut öffnen', en: 'Open the page again' },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  opening: { de: 'Öffnet die Anmeldung …', en: 'Opening sign-in …' },
  retry: { de: 'Erneut versuchen', en: 'Try again' },
  signIn: { de: 'Mit Orvex anmelden', en: 'Sign in with Orvex' },
  signUp: { de: 'Neues Orvex-Konto erstellen', en: 'Create a new Orvex account' },
  note: {
    de: 'Du meldest dich mit deinem Orvex-Konto an: mit einem Link oder Code per E-Mail, ohne Passwort. Nach der Registrierung kommst du hierher zurück und meldest dich an.',
    en: 'You sign in with your Orvex account: with a link or code by email, no password. After registering, come back here and sign in.',
  },
  signUpFailed: {
    de: 'Die Registrierung ließ sich nicht öffnen.',
    en: 'The registration could not be opened.',
  },
} satisfies Record<string, Bilingual>;
