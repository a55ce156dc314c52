import { describe, expect, it } from 'vitest';
import { formatClock, formatDateTime, formatDayTime, formatDuration } from './time';

// Local times, so the cases hold in any time zone the tests run in.
const local = (d: number, h: number, m: number) => new Date(2026, 11, d, h, m);

describe('formatDuration', () => {
  it.each([
    [0, '00:00'],
    [59, '00:59'],
    [125, '02:05'],
    [3661, '61:01'],
    [6000, '100:00'],
    [-4, '00:00'],
    [Number.NaN, '00:00'],
  ])('%s seconds → %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe('formatDayTime around midnight', () => {
  it.each([
    // timestamp, now, German, English
    [local(15, 23, 59), local(16, 0, 1), 'gestern 23:59', 'yesterday 23:59'],
    [local(16, 0, 0), local(16, 0, 1), 'heute 00:00', 'today 00:00'],
    [local(16, 0, 0), local(16, 23, 59), 'heute 00:00', 'today 00:00'],
    [local(15, 0, 0), local(16, 23, 59), 'gestern 00:00', 'yesterday 00:00'],
    [local(14, 23, 59), local(16, 0, 1), '14. Dez. 23:59', '14 Dec 23:59'],
    [local(17, 9, 5), local(16, 23, 59), '17. Dez. 09:05', '17 Dec 09:05'],
  ])('%s seen at %s', (timestamp, now, de, en) => {
    expect(formatDayTime(timestamp.toISOString(), now)).toEqual({ de, en });
  });

  it('counts a new year as the next day', () => {
    expect(formatDayTime(new Date(2026, 11, 31, 23, 59), new Date(2027, 0, 1, 0, 0))).toEqual({
      de: 'gestern 23:59',
      en: 'yesterday 23:59',
    });
  });
});

describe('clock and date', () => {
  it('writes a 24-hour clock with two digits in both languages', () => {
    expect(formatClock(local(16, 9, 5).getTime())).toBe('09:05');
    expect(formatClock(local(16, 21, 30).toISOString())).toBe('21:30');
    expect(formatClock('not a time')).toBe('');
  });

  it('gives every timestamp of one minute its own valid clock, whatever came before', () => {
    const minute = local(16, 9, 5);
    const iso = (seconds: string) => `${minute.toISOString().slice(0, 16)}:${seconds}Z`;
    // An impossible second in the same minute first, then valid ones.
    expect(formatClock(iso('61'))).toBe('');
    expect(formatClock(iso('07'))).toBe('09:05');
    expect(formatClock(iso('59.999'))).toBe('09:05');
    expect(formatClock(`${minute.toISOString().slice(0, 11)}24:00:00Z`)).not.toBe('09:05');
  });

  it('writes weekday, day, month and time in each language', () => {
    expect(formatDateTime(local(14, 23, 59), 'de')).toBe('Mo., 14. Dez., 23:59');
    expect(formatDateTime(local(14, 23, 59), 'en')).toBe('Mon 14 Dec, 23:59');
  });
});
