// How the monthly limit field is read: empty means no limit; otherwise white space goes, the
// first comma becomes the decimal point, and the number must lie between 1 and 100000 euros.
export const LIMIT_MIN_EUR = 1;
export const LIMIT_MAX_EUR = 100000;

export type LimitEntry = { valid: true; eur: number | null } | { valid: false };

export function readLimitEntry(text: string): LimitEntry {
  if (text.trim() === '') return { valid: true, eur: null };
  const cleaned = text.replace(/\s+/g, '').replace(',', '.');
  // Number('') and Number('1e3') are accepted by JavaScript; only plain decimals count here.
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(cleaned)) return { valid: false };
  const value = Number(cleaned);
  if (!Number.isFinite(value) || value < LIMIT_MIN_EUR || value > LIMIT_MAX_EUR) {
    return { valid: false };
  }
  return { valid: true, eur: Math.round(value * 100) / 100 };
}

/** Save is possible when the entry is valid and names another limit than the current one. */
export function limitChanges(
  entry: LimitEntry,
  current: number | null,
): entry is {
  valid: true;
  eur: number | null;
} {
  return entry.valid && entry.eur !== current;
}

/** The limit as the field shows it: the language's decimal separator, empty for none. */
export function limitFieldText(limit: number | null, lang: 'de' | 'en'): string {
  if (limit === null) return '';
  const text = String(limit);
  return lang === 'de' ? text.replace('.', ',') : text;
}
