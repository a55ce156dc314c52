// What a failed key save says, by the service's error code, for the Claude key and the others.
import { isApiError } from '../../../../core/api/error';
import type { Bilingual } from '../../../../core/text/bilingual';

/** The beginning that Anthropic's API keys carry. */
export const ANTHROPIC_KEY_PREFIX = 'sk-ant-';

export type KeyErrorCode =
  'invalid_key' | 'invalid_base_url' | 'unreachable' | 'forbidden' | 'failed';

export type KeyKind = 'claude' | 'other';

const forbidden: Bilingual = {
  de: 'Nur Inhaber und Admins können Schlüssel ändern.',
  en: 'Only owners and admins can change keys.',
};

const failed: Bilingual = {
  de: 'Der Schlüssel wurde nicht gespeichert. Versuch es noch einmal.',
  en: 'The key was not saved. Try again.',
};

const claude: Record<Exclude<KeyErrorCode, 'invalid_base_url'>, Bilingual> = {
  invalid_key: {
    de: `Claude nimmt diesen Schlüssel nicht an. Prüfe, ob er vollständig ist und mit ${ANTHROPIC_KEY_PREFIX} beginnt.`,
    en: `Claude does not accept this key. Check that it is complete and starts with ${ANTHROPIC_KEY_PREFIX}.`,
  },
  unreachable: {
    de: 'Claude oder Murra Cloud ist gerade nicht erreichbar. Versuch es gleich noch einmal.',
    en: 'Claude or Murra Cloud cannot be reached right now. Try again in a moment.',
  },
  forbidden,
  failed,
};

const other: Record<KeyErrorCode, Bilingual> = {
  invalid_key: {
    de: 'Der Anbieter nimmt diesen Schlüssel nicht an. Prüfe, ob er vollständig ist.',
    en: 'The provider does not accept this key. Check that it is complete.',
  },
  invalid_base_url: {
    de: 'Gib die Adresse deines Servers mit https:// an, ohne Benutzername oder Passwort darin.',
    en: 'Enter the address of your server with https://, without a user name or password in it.',
  },
  unreachable: {
    de: 'Der Anbieter war nicht erreichbar oder hat keine Modellliste geliefert. Prüfe Schlüssel und Adresse und versuch es noch einmal.',
    en: 'The provider could not be reached or sent no list of models. Check key and address and try again.',
  },
  forbidden,
  failed,
};

/** The code a failed save counts as: any code this table does not know is `failed`. */
export function keyErrorCode(error: unknown, kind: KeyKind): KeyErrorCode {
  const code = isApiError(error) ? error.code : 'failed';
  const table: Record<string, Bilingual> = kind === 'claude' ? claude : other;
  return code in table ? (code as KeyErrorCode) : 'failed';
}

export function keyErrorText(error: unknown, kind: KeyKind): Bilingual {
  const code = keyErrorCode(error, kind);
  return kind === 'claude' ? claude[code as keyof typeof claude] : other[code];
}
