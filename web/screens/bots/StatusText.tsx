// A bot's status text in its colour: live accent, warning while waiting, faint when offline.
import type { Bot } from '../../core/store/types';
import { useTranslate } from '../../core/text';

export function StatusText({ bot }: { bot: Pick<Bot, 'status' | 'statusText'> }) {
  const t = useTranslate();
  const status = bot.status || 'idle';
  return <span class={`bots-status bots-status--${status}`}>{t(bot.statusText)}</span>;
}
