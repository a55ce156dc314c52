import type { Lang } from '../text/bilingual';

const LOCALES: Record<Lang, string> = { de: 'de-DE', en: 'en-GB' };

/**
 * A formatter per language, made the first time that language asks for it. Making the first
 * `Intl` formatter loads the engine's locale data (megabytes), which a page showing no date or
 * amount, such as sign-in, should not pay for at start.
 */
export function formatterPerLang<F>(make: (locale: string) => F): (lang: Lang) => F {
  const made: Partial<Record<Lang, F>> = {};
  return (lang) => (made[lang] ??= make(LOCALES[lang]));
}

/** The day and short month ("3. Dez." / "3 Dec"). */
export const dayMonthFormat = formatterPerLang(
  (locale) => new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short' }),
);
