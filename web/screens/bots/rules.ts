// The bots area's rules that screens and tests share: the name rule, who may change what,
// the list's derived figures and the own-rules form.
import type { ApprovalMessage, Bot, Call, Computer, Person, Routine } from '../../core/store/types';
import type { Bilingual } from '../../core/text/bilingual';

export const NAME_MAX = 16;
export const ROLE_MAX = 80;
export const INSTRUCTIONS_MAX = 8000;
export const RULE_MAX = 200;
export const RULES_MAX = 20;

/** Keeps letters of any script, digits 0 to 9, "_" and "-", at most 16 characters. */
export function cleanName(input: string): string {
  const kept = Array.from(input.replace(/[^\p{L}0-9_-]/gu, ''));
  return kept.slice(0, NAME_MAX).join('');
}

/** Another bot already has this name, ignoring case; `self` does not count. */
export function nameTaken(name: string, bots: readonly Bot[], self?: string): boolean {
  const wanted = name.trim().toLocaleLowerCase();
  if (!wanted) return false;
  return bots.some((b) => b.id !== self && b.name.toLocaleLowerCase() === wanted);
}

/** The first word of a person's name. */
export function shortName(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}

/** The creator made it, or the person is an owner or admin. */
export function mayManage(bot: Pick<Bot, 'createdBy'>, me: string, admin: boolean): boolean {
  return admin || bot.createdBy === me;
}

/** The bot's computer when it exists in the workspace. */
export function computerOf(
  bot: Pick<Bot, 'computerId'>,
  computers: readonly Computer[],
): Computer | undefined {
  return bot.computerId ? computers.find((c) => c.id === bot.computerId) : undefined;
}

/**
 * May turn the bot's command and file switches off: always while it has no computer,
 * else the person who connected that computer, owners and admins.
 */
export function mayRelease(
  bot: Pick<Bot, 'computerId'>,
  computers: readonly Computer[],
  me: string,
  admin: boolean,
): boolean {
  const computer = computerOf(bot, computers);
  return !computer || admin || computer.createdBy === me;
}

/** May put a bot onto `computer`: its connector, owners and admins. */
export function mayChooseComputer(computer: Computer, me: string, admin: boolean): boolean {
  return admin || computer.createdBy === me;
}

/** Bots that wrote at least one approval still waiting for me. */
export function botsWaitingForMe(pending: readonly ApprovalMessage[]): Set<string> {
  return new Set(pending.map((m) => m.author));
}

const sameDay = (iso: string | null | undefined, now: Date) => {
  if (!iso) return false;
  const at = new Date(iso);
  return (
    !Number.isNaN(at.getTime()) &&
    at.getFullYear() === now.getFullYear() &&
    at.getMonth() === now.getMonth() &&
    at.getDate() === now.getDate()
  );
};

/** Finished calls today plus routines whose last run finished today. */
export function doneToday(
  botId: string,
  calls: readonly Call[],
  routines: readonly Routine[],
  now: Date,
): number {
  return doneTodayByBot(calls, routines, now).get(botId) ?? 0;
}

/**
 * What `doneToday` counts, for every bot at once (bots with none left out): a table of many
 * bots reads the calls and routines once, not once per row.
 */
export function doneTodayByBot(
  calls: readonly Call[],
  routines: readonly Routine[],
  now: Date,
): Map<string, number> {
  const counts = new Map<string, number>();
  const count = (botId: string) => counts.set(botId, (counts.get(botId) ?? 0) + 1);
  for (const c of calls) if (c.state === 'done' && sameDay(c.at, now)) count(c.botId);
  for (const r of routines)
    if (r.lastStatus === 'done' && sameDay(r.lastRunAt, now)) count(r.botId);
  return counts;
}

/** The subtitle of the bots screen. */
export function botsSubtitle(count: number, waiting: number, workspace: string): Bilingual {
  if (count === 0) {
    return {
      de: `Noch keine Bots in ${workspace}.`,
      en: `No bots in ${workspace} yet.`,
    };
  }
  const de = count === 1 ? `${count} Bot in ${workspace}.` : `${count} Bots in ${workspace}.`;
  const en = count === 1 ? `${count} bot in ${workspace}.` : `${count} bots in ${workspace}.`;
  if (waiting === 0)
    return { de: `${de} Keiner wartet auf dich.`, en: `${en} None are waiting for you.` };
  if (waiting === 1) return { de: `${de} 1 wartet auf dich.`, en: `${en} 1 is waiting for you.` };
  return {
    de: `${de} ${waiting} warten auf dich.`,
    en: `${en} ${waiting} are waiting for you.`,
  };
}

/** A person's short name, or undefined when they are not among the workspace's people. */
export function personShortName(people: readonly Person[], id: string): string | undefined {
  const person = people.find((p) => p.id === id);
  return person ? shortName(person.name) : undefined;
}

/** Runs of white space become one space; trimmed; trailing "." and "!" removed. */
export function normalizeRule(input: string): string {
  return input
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[.!]+$/, '')
    .trim();
}

export type RuleAdd =
  { kind: 'ignore' } | { kind: 'clear' } | { kind: 'send'; rules: readonly string[] };

/** What adding `input` to `rules` does: nothing, clear the field, or send the longer list. */
export function addRule(rules: readonly string[], input: string): RuleAdd {
  const rule = normalizeRule(input);
  if (Array.from(rule).length < 2 || rules.length >= RULES_MAX) return { kind: 'ignore' };
  const lower = rule.toLocaleLowerCase();
  if (rules.some((r) => r.toLocaleLowerCase() === lower)) return { kind: 'clear' };
  return { kind: 'send', rules: [...rules, rule] };
}
