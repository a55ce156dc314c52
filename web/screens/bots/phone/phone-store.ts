// The phone operations of a bot. Nothing changes locally before the service answers; the
// Phone tab shows failures itself, so they are passed on. The phone language is the one
// change made at once and put back with a toast.
import { describeError, endpoints } from '../../../core/api';
import { findById, get, patchBot, upsertBot } from '../../../core/store';
import type { Lang, ServiceBot } from '../../../core/store/types';
import { showToast } from '../../../core/toast/toast';

/** A number of the current person's Orvex account. */
export interface PhoneNumber {
  id: number;
  number: string;
  label?: string;
  outbound: boolean;
}

/** The entries of a numbers answer that have an integer id and a number. */
export function readNumbers(raw: unknown): PhoneNumber[] {
  if (!Array.isArray(raw)) return [];
  return raw.flatMap((entry: unknown) => {
    const e = (entry ?? {}) as Record<string, unknown>;
    if (typeof e.id !== 'number' || !Number.isInteger(e.id) || typeof e.number !== 'string')
      return [];
    const label = typeof e.label === 'string' && e.label ? e.label : undefined;
    return [{ id: e.id, number: e.number, label, outbound: e.outbound === true }];
  });
}

export async function loadNumbers(): Promise<PhoneNumber[]> {
  const answer = await endpoints.getPhoneNumbers();
  return readNumbers(answer?.numbers);
}

function merge(answer: { bot?: ServiceBot } | null): void {
  const bot = answer?.bot;
  if (bot && typeof bot.id === 'string') upsertBot(bot);
}

export async function giveNumber(botId: string, numberId: number): Promise<void> {
  merge(await endpoints.assignPhone(botId, numberId));
}

export async function changeNumber(
  botId: string,
  change: { inbound: boolean } | { numberId: number },
): Promise<void> {
  merge(await endpoints.patchPhone(botId, change));
}

export async function removeNumber(botId: string): Promise<void> {
  merge(await endpoints.removePhone(botId));
}

/** The bot's phone language, changed at once and put back when the service refuses. */
export async function setPhoneLang(botId: string, lang: Lang): Promise<boolean> {
  const before = findById(get().bots, botId);
  if (!before) return false;
  patchBot(botId, { lang });
  try {
    merge(await endpoints.patchBotCall(botId, { lang }));
    return true;
  } catch (error) {
    patchBot(botId, { lang: before.lang });
    showToast(describeError(error, { de: 'Nicht gespeichert.', en: 'Not saved.' }));
    return false;
  }
}
