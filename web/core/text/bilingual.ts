/** A text in both interface languages. */
export interface Bilingual {
  readonly de: string;
  readonly en: string;
}

export type Lang = 'de' | 'en';

/**
 * Makes a bilingual text. With one argument the same text stands for both languages
 * (what a person typed, a bot's name used as a title).
 */
export function bilingual(de: string, en: string = de): Bilingual {
  return { de, en };
}

/** True for a value shaped like a bilingual text (service records carry them too). */
export function isBilingual(value: unknown): value is Bilingual {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { de?: unknown }).de === 'string' &&
    typeof (value as { en?: unknown }).en === 'string'
  );
}

/** The member of `text` for `lang`; a plain string is returned unchanged. */
export function textIn(lang: Lang, text: string | Bilingual | null | undefined): string {
  if (text === null || text === undefined) return '';
  if (typeof text === 'string') return text;
  return text[lang] ?? '';
}
