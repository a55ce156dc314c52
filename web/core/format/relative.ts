import { bilingual, type Bilingual, type Lang } from '../text/bilingual';
import type { TimeInput } from './time';

const dayMonth: Record<Lang, Intl.DateTimeFormat> = {
  de: new Intl.DateTimeFormat('de-DE', { day: 'numeric', month: 'short' }),
  en: new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short' }),
};

/**
 * How long ago `value` was: "gerade eben", "vor 5 Minuten", "vor 3 Stunden", else the date.
 * A missing timestamp reads "noch nie verbunden" / "never connected".
 */
export function formatRelative(
  value: TimeInput | null | undefined,
  now: Date = new Date(),
): Bilingual {
  const date = value === null || value === undefined || value === '' ? null : new Date(value);
  if (!date || Number.isNaN(date.getTime()))
    return bilingual('noch nie verbunden', 'never connected');
  const minutes = Math.round((now.getTime() - date.getTime()) / 60_000);
  if (minutes < 2) return bilingual('gerade eben', 'just now');
  if (minutes < 60) return bilingual(`vor ${minutes} Minuten`, `${minutes} minutes ago`);
  const hours = Math.round(minutes / 60);
  if (hours < 48) return bilingual(`vor ${hours} Stunden`, `${hours} hours ago`);
  return bilingual(dayMonth.de.format(date), dayMonth.en.format(date));
}
