import { bilingual, type Bilingual } from '../text/bilingual';
import { dayMonthFormat } from './formatters';
import type { TimeInput } from './time';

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
  return bilingual(dayMonthFormat('de').format(date), dayMonthFormat('en').format(date));
}
