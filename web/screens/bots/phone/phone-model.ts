// What the Phone tab decides from the store; pure.
import type { Bot, Lang, Person } from '../../../core/store/types';
import { quote } from '../../../core/text';
import type { PhoneNumber } from './phone-store';

/** The person manages the number when the bot has none or the number is theirs. */
export function managesNumber(bot: Bot, me: string): boolean {
  return !bot.phone || bot.phone.ownerId === me;
}

/** The first number that can call out, for an empty selection. */
export function firstCallable(numbers: readonly PhoneNumber[]): number | null {
  return numbers.find((n) => n.outbound)?.id ?? null;
}

/** "{number}", " · {label}" and, when asked, " (kann nicht anrufen)" for a number. */
export function numberOption(n: PhoneNumber, withCannot: boolean): { de: string; en: string } {
  const base = n.label ? `${n.number} · ${n.label}` : n.number;
  if (!withCannot || n.outbound) return { de: base, en: base };
  return { de: `${base} (kann nicht anrufen)`, en: `${base} (cannot call out)` };
}

/** The first word of a name. */
function shortName(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}

/**
 * How the bot opens a call, in its phone language and that language's quotation marks. The
 * assistant belongs to the number's owner, or to me when the owner left.
 */
export function greeting(bot: Bot, me: string, people: readonly Person[]): string {
  const owner = people.find((p) => p.id === bot.phone?.ownerId) ?? people.find((p) => p.id === me);
  const first = shortName(owner?.name ?? '');
  const lang: Lang = bot.lang === 'de' ? 'de' : 'en';
  const text =
    lang === 'de'
      ? `Hallo, hier ist ${bot.name}, der KI-Assistent von ${first}.`
      : `Hello, this is ${bot.name}, the AI assistant of ${first}.`;
  return quote(lang, text);
}
