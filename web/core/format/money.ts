import type { Lang } from '../text/bilingual';
import { formatterPerLang } from './formatters';

const euro = formatterPerLang(
  (locale) => new Intl.NumberFormat(locale, { style: 'currency', currency: 'EUR' }),
);

/** An amount in euros in German or British English formatting ("12,50 €" / "€12.50"). */
export function formatEuro(amount: number, lang: Lang): string {
  return euro(lang).format(amount);
}
