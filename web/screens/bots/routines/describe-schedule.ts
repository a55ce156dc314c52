// How a routine's schedule reads, wherever routines are listed.
import type { Bilingual } from '../../../core/text/bilingual';
import type { Routine } from '../../../core/store/types';

const WEEKDAYS: readonly Bilingual[] = [
  { de: 'Sonntag', en: 'Sunday' },
  { de: 'Montag', en: 'Monday' },
  { de: 'Dienstag', en: 'Tuesday' },
  { de: 'Mittwoch', en: 'Wednesday' },
  { de: 'Donnerstag', en: 'Thursday' },
  { de: 'Freitag', en: 'Friday' },
  { de: 'Samstag', en: 'Saturday' },
];

/** The weekday's name, 0 = Sunday … 6 = Saturday. */
export function weekdayName(day: number): Bilingual {
  return WEEKDAYS[((day % 7) + 7) % 7];
}

/** "Täglich um 08:00", "Montags um 08:00", "Stündlich zur Minute 15", … */
export function describeSchedule(routine: Pick<Routine, 'kind' | 'time' | 'day'>): Bilingual {
  const time = routine.time;
  switch (routine.kind) {
    case 'hourly': {
      const minutes = time.split(':')[1] ?? '00';
      return { de: `Stündlich zur Minute ${minutes}`, en: `Hourly at minute ${minutes}` };
    }
    case 'weekdays':
      return { de: `Werktags um ${time}`, en: `Weekdays at ${time}` };
    case 'weekly': {
      const day = weekdayName(routine.day);
      return { de: `${day.de}s um ${time}`, en: `${day.en}s at ${time}` };
    }
    default:
      return { de: `Täglich um ${time}`, en: `Daily at ${time}` };
  }
}
