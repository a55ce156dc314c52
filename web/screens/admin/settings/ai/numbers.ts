// Amounts, counts and months as the AI settings write them, by language.
import { formatEuro } from '../../../../core/format';
import type { Bilingual, Lang } from '../../../../core/text/bilingual';

const locale: Record<Lang, string> = { de: 'de-DE', en: 'en-GB' };

/** An amount in both languages, for texts that carry it. */
export function euroText(amount: number): Bilingual {
  return { de: formatEuro(amount, 'de'), en: formatEuro(amount, 'en') };
}

/** A whole euro amount without a zero fraction ("5 €" / "€5"). */
export function wholeEuro(amount: number, lang: Lang): string {
  return new Intl.NumberFormat(locale[lang], {
    style: 'currency',
    currency: 'EUR',
    maximumFractionDigits: 0,
  }).format(amount);
}

/** A count with the language's digit grouping, in both languages. */
export function countText(n: number): Bilingual {
  return { de: n.toLocaleString('de-DE'), en: n.toLocaleString('en-GB') };
}

/** "2026-12" as "Dezember 2026" / "December 2026". */
export function monthText(month: string): Bilingual {
  const match = /^(\d{4})-(\d{2})$/.exec(month);
  if (!match) return { de: month, en: month };
  const date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, 15));
  const format = (lang: Lang) =>
    new Intl.DateTimeFormat(locale[lang], {
      month: 'long',
      year: 'numeric',
      timeZone: 'UTC',
    }).format(date);
  return { de: format('de'), en: format('en') };
}

/** "16. Dez." / "16 Dec" for a purchase. */
export function shortDate(at: string | number, lang: Lang): string {
  return new Intl.DateTimeFormat(locale[lang], { day: 'numeric', month: 'short' }).format(
    new Date(at),
  );
}
