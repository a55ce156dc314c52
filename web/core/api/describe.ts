// Turns a failed call into the text of a toast: the caller's fallback first,
// then what went wrong, in both languages.
import { ApiError } from './error';

export interface Text {
  de: string;
  en: string;
}

const knownCodes: Record<string, Text> = {
  unreachable: {
    de: 'Murra Cloud ist gerade nicht erreichbar.',
    en: 'Murra Cloud cannot be reached right now.',
  },
  hub_unreachable: {
    de: 'Orvex ist gerade nicht erreichbar.',
    en: 'Orvex cannot be reached right now.',
  },
  hub_outdated: {
    de: 'Das kann Orvex in dieser Version noch nicht.',
    en: 'This Orvex version cannot do that yet.',
  },
  hub_unauthorized: {
    de: 'Die Verbindung zu Orvex ist abgelaufen, melde dich bitte neu an.',
    en: 'The Orvex connection has expired, please sign in again.',
  },
  no_telephony: {
    de: 'Diese Murra Cloud ist mit keinem Telefonie-Anbieter verbunden.',
    en: 'This Murra Cloud is not connected to any telephony provider.',
  },
};

const forbidden: Text = {
  de: 'Das darfst du in diesem Workspace nicht.',
  en: 'You are not allowed to do that in this workspace.',
};

function join(fallback: Text, tail: Text): Text {
  return { de: `${fallback.de} ${tail.de}`, en: `${fallback.en} ${tail.en}` };
}

export function describeError(error: unknown, fallback: Text): Text {
  if (!(error instanceof ApiError)) return fallback;
  const detail = error.message !== error.code ? error.message : '';
  const known = knownCodes[error.code];
  if (known) return join(fallback, known);
  if (error.code === 'forbidden') {
    return join(fallback, detail ? { de: detail, en: detail } : forbidden);
  }
  if (detail) return join(fallback, { de: detail, en: detail });
  return fallback;
}
