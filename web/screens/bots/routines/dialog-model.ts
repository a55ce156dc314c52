// The routine dialog's fields and their rules, apart from the view: how the fields start, which
// chats can take the result, what a submit is missing and what is sent.
import type { Bot, Chat, Routine } from '../../../core/store/types';
import { hourlyTime, type RoutineKind } from './schedule-texts';

export interface DialogFields {
  botId: string;
  /** "" = the person's own chat with the bot. */
  chatId: string;
  title: string;
  prompt: string;
  kind: RoutineKind;
  time: string;
  day: number;
}

const KINDS: readonly RoutineKind[] = ['hourly', 'daily', 'weekdays', 'weekly'];

export function asKind(kind: string | undefined): RoutineKind {
  return KINDS.find((k) => k === kind) ?? 'weekdays';
}

/** The fields as the dialog opens: the routine's, else the preset bot's, else defaults. */
export function initialFields(
  routine: Routine | undefined,
  presetBot: string | undefined,
  bots: readonly Bot[],
): DialogFields {
  return {
    botId: routine?.botId ?? presetBot ?? bots[0]?.id ?? '',
    chatId: routine?.chatId ?? '',
    title: routine?.title.de ?? '',
    prompt: routine?.prompt ?? '',
    kind: routine ? asKind(routine.kind) : 'weekdays',
    time: routine?.time ?? '08:00',
    day: routine?.day ?? 1,
  };
}

/** Group chats whose members include the bot. */
export function groupsWithBot(chats: readonly Chat[], botId: string): Chat[] {
  return chats.filter((c) => c.kind === 'group' && c.members.includes(botId));
}

export interface Missing {
  title: boolean;
  prompt: boolean;
  bot: boolean;
}

export function missingFields(fields: DialogFields): Missing {
  return {
    title: fields.title.trim() === '',
    prompt: fields.prompt.trim() === '',
    bot: fields.botId === '',
  };
}

export function complete(missing: Missing): boolean {
  return !missing.title && !missing.prompt && !missing.bot;
}

/** The schedule as it is sent: hourly keeps only the minutes, behind "00:". */
export function scheduleOf(fields: DialogFields): { kind: RoutineKind; time: string; day: number } {
  const time = fields.kind === 'hourly' ? hourlyTime(fields.time.slice(3, 5)) : fields.time;
  return { kind: fields.kind, time, day: fields.day };
}

/** A time field's new value; an emptied field keeps the previous time. */
export function nextTime(previous: string, entered: string): string {
  return /^\d\d:\d\d$/.test(entered) ? entered : previous;
}
