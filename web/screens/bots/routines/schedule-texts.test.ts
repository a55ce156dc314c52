import { describe, expect, it, vi } from 'vitest';

// The formats read the process's zone when they are made: Berlin, with its clock changes.
vi.hoisted(() => {
  process.env.TZ = 'Europe/Berlin';
});

const { lastRunText, nextRunText, scheduleText } = await import('./schedule-texts');

describe('routine display texts', () => {
  it('describe each rhythm', () => {
    const rows: [string, string, number, string, string][] = [
      ['hourly', '00:45', 1, 'Stündlich zur Minute 45', 'Hourly at minute 45'],
      ['daily', '07:30', 1, 'Täglich um 07:30', 'Daily at 07:30'],
      ['weekdays', '08:00', 3, 'Werktags um 08:00', 'Weekdays at 08:00'],
      ['weekly', '08:00', 0, 'Sonntags um 08:00', 'Sundays at 08:00'],
      ['weekly', '18:15', 1, 'Montags um 18:15', 'Mondays at 18:15'],
      ['weekly', '09:00', 6, 'Samstags um 09:00', 'Saturdays at 09:00'],
    ];
    for (const [kind, time, day, de, en] of rows) {
      expect(scheduleText({ kind, time, day })).toEqual({ de, en });
    }
  });

  it('say when the next run is, counting local days across a clock change', () => {
    const rows: [string | null, string, string, string][] = [
      [null, '2026-06-01T10:00:00Z', 'pausiert', 'paused'],
      ['', '2026-06-01T10:00:00Z', 'pausiert', 'paused'],
      ['2026-06-01T16:00:00Z', '2026-06-01T10:00:00Z', 'heute 18:00', 'today 18:00'],
      ['2026-06-02T05:30:00Z', '2026-06-01T21:50:00Z', 'morgen 07:30', 'tomorrow 07:30'],
      // Spring forward: 02:30 ran at 03:30, the day has 23 hours.
      ['2026-03-29T01:30:00Z', '2026-03-28T19:00:00Z', 'morgen 03:30', 'tomorrow 03:30'],
      ['2026-03-29T22:30:00Z', '2026-03-28T22:30:00Z', 'Mo., 30. März 00:30', 'Mon 30 Mar 00:30'],
      // Fall back: the day has 25 hours and is still one day.
      ['2026-10-25T23:30:00Z', '2026-10-24T22:30:00Z', 'morgen 00:30', 'tomorrow 00:30'],
    ];
    for (const [next, now, de, en] of rows) {
      expect([next, nextRunText(next, new Date(now))]).toEqual([next, { de, en }]);
    }
  });

  it('say how the last run went, or nothing', () => {
    expect(lastRunText({ lastStatus: 'running', lastRunAt: '2026-06-01T06:00:00Z' })).toEqual({
      text: { de: 'läuft gerade', en: 'running now' },
      danger: false,
    });
    expect(lastRunText({ lastStatus: 'failed', lastRunAt: null })).toEqual({
      text: { de: 'zuletzt mit Fehler beendet', en: 'last run ended with an error' },
      danger: true,
    });
    expect(lastRunText({ lastStatus: 'done', lastRunAt: '2026-12-16T08:05:00Z' })).toEqual({
      text: { de: 'zuletzt 16. Dez., 09:05', en: 'last 16 Dec, 09:05' },
      danger: false,
    });
    for (const [lastStatus, lastRunAt] of [
      ['done', null],
      ['', '2026-12-16T08:05:00Z'],
      [null, null],
    ] as const) {
      expect(lastRunText({ lastStatus, lastRunAt })).toBeNull();
    }
  });
});
