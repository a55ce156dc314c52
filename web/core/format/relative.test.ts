import { expect, it } from 'vitest';
import { formatRelative } from './relative';

const now = new Date(2026, 11, 16, 12, 0, 0);
const ago = (ms: number) => new Date(now.getTime() - ms).toISOString();
const MIN = 60_000;

it.each([
  [ago(0), 'gerade eben', 'just now'],
  [ago(89_000), 'gerade eben', 'just now'],
  [ago(90_000), 'vor 2 Minuten', '2 minutes ago'],
  [ago(59 * MIN), 'vor 59 Minuten', '59 minutes ago'],
  [ago(60 * MIN), 'vor 1 Stunden', '1 hours ago'],
  [ago(47 * 60 * MIN), 'vor 47 Stunden', '47 hours ago'],
  [ago(48 * 60 * MIN), '14. Dez.', '14 Dec'],
  [null, 'noch nie verbunden', 'never connected'],
  ['', 'noch nie verbunden', 'never connected'],
])('%s', (value, de, en) => {
  expect(formatRelative(value, now)).toEqual({ de, en });
});
