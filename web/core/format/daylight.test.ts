import { afterAll, beforeAll, expect, it, vi } from 'vitest';

// Days are counted between local midnights: across a daylight-saving change a day is 23 or
// 25 hours long and must still count as one.
let formatDayTime: typeof import('./time').formatDayTime;
const zone = process.env.TZ;

beforeAll(async () => {
  process.env.TZ = 'Europe/Berlin';
  vi.resetModules();
  ({ formatDayTime } = await import('./time'));
});

afterAll(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

type Local = [month: number, day: number, hour: number, minute: number];
const at = ([month, day, hour, minute]: Local) => new Date(2026, month, day, hour, minute);

it.each([
  // spring forward (23-hour day) and fall back (25-hour day); months count from 0
  [[2, 29, 0, 15], [2, 30, 0, 5], 'gestern 00:15'],
  [[2, 29, 0, 15], [2, 29, 23, 45], 'heute 00:15'],
  [[2, 28, 23, 30], [2, 30, 0, 5], '28. März 23:30'],
  [[9, 25, 0, 30], [9, 26, 0, 10], 'gestern 00:30'],
  [[9, 24, 23, 50], [9, 26, 0, 10], '24. Okt. 23:50'],
] as [Local, Local, string][])('%j seen at %j', (timestamp, now, de) => {
  // Dates are made here, after the zone was set.
  expect(new Date(2026, 9, 25, 12).getTimezoneOffset()).toBe(-60);
  expect(formatDayTime(at(timestamp), at(now)).de).toBe(de);
});
