import { bilingual, type Bilingual, type Lang } from '../text/bilingual';
import { dayMonthFormat, formatterPerLang } from './formatters';

/** A timestamp: ISO text as the service sends it, milliseconds, or a Date. */
export type TimeInput = string | number | Date;

const DAY_MS = 86_400_000;

const dateTime = formatterPerLang(
  (locale) =>
    new Intl.DateTimeFormat(locale, {
      weekday: 'short',
      day: 'numeric',
      month: 'short',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    }),
);

function toDate(value: TimeInput): Date | null {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

// Formatting is the slow part of showing thousands of times, and many share a minute: each
// distinct minute is formatted once. Bounded, so a long session cannot grow it without end.
const MINUTE_MS = 60_000;
const CLOCK_CACHE_MAX = 4096;
const clockCache = new Map<number, string>();
// The service writes UTC timestamps in one form, whose first 16 characters name the minute:
// those find their text without parsing a date (a snapshot holds tens of thousands). The
// form admits no seconds or hour that could make one of them invalid while another with the
// same minute is not.
const UTC_ISO = /^\d{4}-\d\d-\d\dT(?:[01]\d|2[0-3]):\d\d(?::[0-5]\d(?:\.\d{1,3})?)?Z$/;
const clockByMinuteText = new Map<string, string>();

/** Local time as "HH:MM" (24-hour, German style in both languages); empty for no valid time. */
export function formatClock(value: TimeInput): string {
  if (typeof value === 'string' && UTC_ISO.test(value)) {
    const minute = value.slice(0, 16);
    let text = clockByMinuteText.get(minute);
    if (text === undefined) {
      text = formatDate(value);
      if (clockByMinuteText.size >= CLOCK_CACHE_MAX) clockByMinuteText.clear();
      clockByMinuteText.set(minute, text);
    }
    return text;
  }
  return formatDate(value);
}

const twoDigits = (n: number) => (n < 10 ? `0${n}` : String(n));

function formatDate(value: TimeInput): string {
  const date = toDate(value);
  if (!date) return '';
  // Every time zone offset in use is a whole number of minutes, so a UTC minute is a local one.
  const minute = Math.floor(date.getTime() / MINUTE_MS);
  let text = clockCache.get(minute);
  if (text === undefined) {
    // The device's local clock, as a 24-hour "HH:MM" formatter of either language writes it;
    // read from the date itself, so a snapshot's thousands of minutes need no locale data.
    text = `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
    if (clockCache.size >= CLOCK_CACHE_MAX) clockCache.clear();
    clockCache.set(minute, text);
  }
  return text;
}

/** Whole seconds as "MM:SS"; minutes are not capped (3661 → "61:01"). */
export function formatDuration(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(total / 60))}:${pad(total % 60)}`;
}

/** "heute 09:05" / "today 09:05", "gestern …" / "yesterday …", else "16. Dez. 09:05" / "16 Dec 09:05". */
export function formatDayTime(value: TimeInput, now: Date = new Date()): Bilingual {
  const date = toDate(value);
  if (!date) return bilingual('');
  const time = formatClock(date);
  // Days between local midnights, rounded: a daylight-saving day is 23 or 25 hours long.
  const days = Math.round((localMidnight(now) - localMidnight(date)) / DAY_MS);
  if (days === 0) return bilingual(`heute ${time}`, `today ${time}`);
  if (days === 1) return bilingual(`gestern ${time}`, `yesterday ${time}`);
  return bilingual(
    `${dayMonthFormat('de').format(date)} ${time}`,
    `${dayMonthFormat('en').format(date)} ${time}`,
  );
}

/** Weekday, day, month and time, e.g. "Mi., 16. Dez., 09:05" / "Wed 16 Dec, 09:05". */
export function formatDateTime(value: TimeInput, lang: Lang): string {
  const date = toDate(value);
  return date ? dateTime(lang).format(date) : '';
}

/** Whether `value` falls on the same local calendar date as `now`. */
export function isToday(value: TimeInput, now: Date = new Date()): boolean {
  const date = toDate(value);
  return date !== null && localMidnight(date) === localMidnight(now);
}
