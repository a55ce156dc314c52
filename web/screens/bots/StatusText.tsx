// A bot's status text in its colour: live accent, warning while waiting, faint when offline.
// The screen hands its own translation down, so a screen of many cards holds one store
// subscription for the language rather than one per card.
import type { Bot } from '../../core/store/types';
import type { Bilingual } from '../../core/text/bilingual';

export type Translate = (text: string | Bilingual | null | undefined) => string;

export function StatusText({ bot, t }: { bot: Pick<Bot, 'status' | 'statusText'>; t: Translate }) {
  const status = bot.status || 'idle';
  return <span class={`bots-status bots-status--${status}`}>{t(bot.statusText)}</span>;
}
