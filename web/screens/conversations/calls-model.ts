// The calls screen and the new-call sheet as pure functions: today's count, the history
// filter, live rows' text and the number a person types.
import { isToday } from '../../core/format';
import type { Bilingual, Call } from '../../core/store/types';

export type CallFilter = 'all' | 'out' | 'in' | 'missed';

/** Whether a finished call belongs to the history view `filter`. */
export function inFilter(call: Call, filter: CallFilter): boolean {
  switch (filter) {
    case 'out':
      return call.direction === 'out' && call.state === 'done';
    case 'in':
      return call.direction === 'in' && call.state === 'done';
    case 'missed':
      return call.state === 'missed' || call.state === 'failed';
    default:
      return true;
  }
}

/** The calls screen's subtitle, counting the calls that took place today. */
export function callsSubtitle(calls: readonly Call[], now: Date = new Date()): Bilingual {
  const n = calls.filter((call) => isToday(call.at, now)).length;
  return {
    de: `${n === 1 ? 'Ein Anruf' : `${n} Anrufe`} heute. Jeder Bot sagt am Telefon, dass hier ein KI-Assistent spricht.`,
    en: `${n} ${n === 1 ? 'call' : 'calls'} today. Every bot says on the phone that an AI assistant is speaking.`,
  };
}

/** "{bot} ruft an: {counterpart}" for outgoing, "{bot} spricht mit {counterpart}" for incoming. */
export function liveCallLine(call: Call, bot: string): Bilingual {
  return call.direction === 'in'
    ? {
        de: `${bot} spricht mit ${call.counterpart}`,
        en: `${bot} is talking to ${call.counterpart}`,
      }
    : { de: `${bot} ruft an: ${call.counterpart}`, en: `${bot} is calling: ${call.counterpart}` };
}

/** The number without white space, parentheses, slashes and hyphens. */
export function normaliseNumber(typed: string): string {
  return typed.replace(/[\s()/-]/g, '');
}

/** An optional "+" followed by 6 to 15 digits, once normalised. */
export function isValidNumber(typed: string): boolean {
  return /^\+?\d{6,15}$/.test(normaliseNumber(typed));
}

/** The message that hands a call to a bot, in the interface language only. */
export function callTask(
  lang: 'de' | 'en',
  fields: { whom: string; number: string; task: string },
): string {
  const number = normaliseNumber(fields.number);
  const name = fields.whom.trim() || number;
  const task = fields.task.trim();
  return lang === 'de'
    ? `Bitte ruf ${name} unter ${number} an. Auftrag: ${task}`
    : `Please call ${name} at ${number}. Task: ${task}`;
}
