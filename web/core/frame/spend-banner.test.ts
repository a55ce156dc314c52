import { describe, expect, it } from 'vitest';
import { spendBanner, type SpendLevel, type SpendSummary } from './spend-banner';

const spend = (eur: number, ok = true, limitEur: number | null = 100): SpendSummary => ({
  ok,
  eur,
  limitEur,
});

describe('spend banner', () => {
  it.each<[string, SpendSummary | null, SpendLevel | null, ReturnType<typeof spendBanner>]>([
    ['79 € of 100 € stays quiet', spend(79), null, null],
    [
      '80 € of 100 € is near with 80 %',
      spend(80),
      null,
      { level: 'near', percent: 80, eur: 80, limitEur: 100 },
    ],
    ['hidden near stays hidden at 95 €', spend(95), 'near', null],
    ['100 € is over even after hiding near', spend(100), 'near', { level: 'over' }],
    ['ok false at a ratio of 0.5 stays quiet', spend(50, false), null, null],
    ['ok false above 0.8 is over', spend(85, false), null, { level: 'over' }],
    ['no limit stays quiet', spend(500, true, null), null, null],
    ['a zero limit stays quiet', spend(5, true, 0), null, null],
    ['no spend record stays quiet', null, null, null],
    [
      '57 € of 70 € rounds 81.4 down to 81',
      spend(57, true, 70),
      null,
      { level: 'near', percent: 81, eur: 57, limitEur: 70 },
    ],
  ])('%s', (_name, summary, hidden, expected) => {
    expect(spendBanner(summary, hidden)).toEqual(expected);
  });
});
