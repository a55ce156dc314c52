import type { Lang } from '../text/bilingual';

const euro: Record<Lang, Intl.NumberFormat> = {
  de: new Intl.NumberFormat('de-DE', { style: 'currency', currency: 'EUR' }),
  en: new Intl.NumberFormat('en-GB', { style: 'currency', currency: 'EUR' }),
};

/** An amount in euros in German or British English formatting ("12,50 €" / "€12.50"). */
export function formatEuro(amount: number, lang: Lang): string {
  return euro[lang].format(amount);
}
