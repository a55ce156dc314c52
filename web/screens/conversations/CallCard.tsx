// A call in the message list; pressing it opens the call sheet.
import { BotAvatar } from '../../core/avatars';
import { formatDuration } from '../../core/format';
import { findById } from '../../core/store/id-index';
import { useSelect } from '../../core/store';
import { useTranslate } from '../../core/text';
import { LiveDot } from '../../core/ui';
import { callStateText, texts } from './texts';

export function CallCard({ callId, onOpen }: { callId: string; onOpen: (id: string) => void }) {
  const t = useTranslate();
  const call = useSelect((s) => findById(s.calls, callId));
  const bot = useSelect((s) => (call ? findById(s.bots, call.botId) : undefined));
  if (!call || !bot) return null;
  const live = call.state === 'live';
  const title =
    call.direction === 'in'
      ? { de: `Anruf von ${call.counterpart}`, en: `Call from ${call.counterpart}` }
      : { de: `Anruf bei ${call.counterpart}`, en: `Call with ${call.counterpart}` };
  const second =
    (call.result && t(call.result)) || (call.task.de ? t(call.task) : '') || call.number;
  return (
    <button type="button" class="ch-call" onClick={() => onOpen(call.id)}>
      <BotAvatar bot={bot} size={34} rings={live} />
      <span class="ch-call__text">
        <span class="ch-call__title">
          {t(title)}
          <span class="ch-call__state">
            {live ? (
              <>
                <LiveDot /> {t(texts.inProgress)}
              </>
            ) : call.seconds ? (
              formatDuration(call.seconds)
            ) : (
              t(callStateText(call.state))
            )}
          </span>
        </span>
        <span class="ch-call__line">{second}</span>
      </span>
      <span class="ch-call__more">{t(live ? texts.details : texts.transcript)}</span>
    </button>
  );
}
