// How a routine's schedule, next run and last run read, in both languages. The bot screen, the
// chat's details panel and the routines screen show these.
import type { Routine } from '../../../core/store/types';
import { bilingual, type Bilingual } from '../../../core/text/bilingual';

const DAY_MS = 86_400_000;

/** Weekday names indexed 0 (Sunday) to 6 (Saturday). */
export const WEEKDAYS: readonly Bilingual[] = [
  bilingual('Sonntag', 'Sunday'),
  bilingual('Montag', 'Monday'),
  bilingual('Dienstag', 'Tuesday'),
  bilingual('Mittwoch', 'Wednesday'),
  bilingual('Donnerstag', 'Thursday'),
  bilingual('Freitag', 'Friday'),
  bilingual('Samstag', 'Saturday'),
];

export type RoutineKind = 'hourly' | 'daily' | 'weekdays' | 'weekly';
export type Schedule = Pick<Routine, 'kind' | 'time' | 'day'>;

const PAUSED = bilingual('pausiert', 'paused');

/** "Stündlich zur Minute 45", "Täglich um 08:00", "Werktags um …", "Montags um 08:00". */
export function scheduleText({ kind, time, day }: Schedule): Bilingual {
  switch (kind) {
    case 'hourly': {
      const minutes = time.slice(3, 5);
      return bilingual(`Stündlich zur Minute ${minutes}`, `Hourly at minute ${minutes}`);
    }
    case 'daily':
      return bilingual(`Täglich um ${time}`, `Daily at ${time}`);
    case 'weekdays':
      return bilingual(`Werktags um ${time}`, `Weekdays at ${time}`);
    default: {
      const name = WEEKDAYS[day] ?? WEEKDAYS[1];
      return bilingual(`${name.de}s um ${time}`, `${name.en}s at ${time}`);
    }
  }
}

const clock = new Intl.DateTimeFormat('de-DE', {
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});
const weekdayDate = {
  de: new Intl.DateTimeFormat('de-DE', { weekday: 'short', day: 'numeric', month: 'short' }),
  en: new Intl.DateTimeFormat('en-GB', { weekday: 'short', day: 'numeric', month: 'short' }),
};
const dateClock = {
  de: new Intl.DateTimeFormat('de-DE', {
    day: 'numeric',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }),
  en: new Intl.DateTimeFormat('en-GB', {
    day: 'numeric',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }),
};

function validDate(value: string | null | undefined): Date | null {
  if (!value) return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

/** "heute 07:30", "morgen 07:30", else "Mo., 8. Juni 07:30" / "Mon 8 Jun 07:30"; "pausiert" without a next run. */
export function nextRunText(
  nextRunAt: string | null | undefined,
  now: Date = new Date(),
): Bilingual {
  const date = validDate(nextRunAt);
  if (!date) return PAUSED;
  const time = clock.format(date);
  // Days between local midnights, rounded: a day of a clock change has 23 or 25 hours.
  const days = Math.round((localMidnight(date) - localMidnight(now)) / DAY_MS);
  if (days === 0) return bilingual(`heute ${time}`, `today ${time}`);
  if (days === 1) return bilingual(`morgen ${time}`, `tomorrow ${time}`);
  return bilingual(
    `${weekdayDate.de.format(date)} ${time}`,
    `${weekdayDate.en.format(date)} ${time}`,
  );
}

export interface LastRunText {
  text: Bilingual;
  danger: boolean;
}

/** What the last run says, or null when there is nothing to say. */
export function lastRunText(
  routine: Pick<Routine, 'lastStatus' | 'lastRunAt'>,
): LastRunText | null {
  if (routine.lastStatus === 'running') {
    return { text: bilingual('läuft gerade', 'running now'), danger: false };
  }
  if (routine.lastStatus === 'failed') {
    return {
      text: bilingual('zuletzt mit Fehler beendet', 'last run ended with an error'),
      danger: true,
    };
  }
  const at = validDate(routine.lastRunAt);
  if (routine.lastStatus === 'done' && at) {
    return {
      text: bilingual(`zuletzt ${dateClock.de.format(at)}`, `last ${dateClock.en.format(at)}`),
      danger: false,
    };
  }
  return null;
}

/** The minutes an hourly routine offers (no 25, 35 or 55). */
export const HOURLY_MINUTES: readonly string[] = [
  '00',
  '05',
  '10',
  '15',
  '20',
  '30',
  '40',
  '45',
  '50',
];

/** "zur Minute 45" / "at minute 45". */
export function minuteLabel(minutes: string): Bilingual {
  return bilingual(`zur Minute ${minutes}`, `at minute ${minutes}`);
}

/** The time an hourly routine is sent with: "00:" and the minutes. */
export function hourlyTime(minutes: string): string {
  return `00:${minutes}`;
}
