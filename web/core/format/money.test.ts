import { expect, it } from 'vitest';
import { formatEuro } from './money';

it.each([
  [12.5, 'de', '12,50 €'],
  [12.5, 'en', '€12.50'],
  [80, 'de', '80,00 €'],
  [80, 'en', '€80.00'],
] as const)('%s in %s reads %s', (amount, lang, text) => {
  // German puts a no-break space before the sign.
  expect(formatEuro(amount, lang).replace(/\s/g, ' ')).toBe(text);
});
