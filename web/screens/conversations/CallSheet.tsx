// A call's details and transcript in a side sheet.
import { useEffect } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { formatDayTime, formatDuration } from '../../core/format';
import { findById } from '../../core/store/id-index';
import { useSelect } from '../../core/store';
import { quote, useTranslate } from '../../core/text';
import { LiveDot, Pill, Sheet } from '../../core/ui';
import { counterpartInitials, loadCall } from './call-texts';
import { callStateText } from './texts';

const t7 = {
  task: { de: 'Auftrag', en: 'Task' },
  wrong: { de: 'Was nicht geklappt hat', en: 'What went wrong' },
  transcript: { de: 'Mitschrift', en: 'Transcript' },
  out: { de: 'Ausgehend', en: 'Outgoing' },
  in: { de: 'Eingehend', en: 'Incoming' },
  afterCall: {
    de: 'Die Mitschrift kommt, sobald das Gespräch vorbei ist.',
    en: 'The transcript arrives once the call is over.',
  },
  loadingTranscript: { de: 'Lädt die Mitschrift …', en: 'Loading the transcript …' },
  noCall: {
    de: 'Der Anruf kam nicht zustande, es gibt keine Mitschrift.',
    en: 'The call did not go through, there is no transcript.',
  },
  none: {
    de: 'Zu diesem Anruf gibt es keine Mitschrift.',
    en: 'There is no transcript for this call.',
  },
};

export function CallSheet({ callId, onClose }: { callId: string | null; onClose: () => void }) {
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const call = useSelect((s) => (callId ? findById(s.calls, callId) : undefined));
  const bot = useSelect((s) => (call ? findById(s.bots, call.botId) : undefined));
  const approver = useSelect((s) =>
    call?.placedBy ? findById(s.people, call.placedBy) : undefined,
  );
  const needsTranscript = Boolean(call?.hasTranscript && !call.transcript?.length);
  useEffect(() => {
    if (call && needsTranscript) void loadCall(call.id);
  }, [call, needsTranscript]);

  const open = Boolean(callId && call && bot);
  if (!call) return <Sheet open={false} title="" onClose={onClose} children={null} />;
  const botName = bot?.name ?? '';
  const live = call.state === 'live';
  const transcript = call.transcript ?? [];
  return (
    <Sheet
      open={open}
      width={500}
      title={t({ de: `${botName}: Anruf`, en: `${botName}: call` })}
      onClose={onClose}
    >
      {bot ? (
        <div class="ch-callsheet">
          <div class="ch-callsheet__head">
            <span class="ch-callsheet__badge" aria-hidden="true">
              {counterpartInitials(call.counterpart)}
            </span>
            <div>
              <div class="ch-callsheet__who">{call.counterpart}</div>
              <div class="ch-callsheet__line">
                <BotAvatar bot={bot} size={18} />
                {t(
                  live
                    ? { de: `${botName} telefoniert`, en: `${botName} is on the call` }
                    : call.direction === 'in'
                      ? { de: `${botName} hat abgenommen`, en: `${botName} answered` }
                      : { de: `${botName} hat angerufen`, en: `${botName} made the call` },
                )}
              </div>
              <div class="ch-callsheet__line">
                {t(call.direction === 'in' ? t7.in : t7.out)} · {call.number}
              </div>
              <div class="ch-callsheet__line">
                <Pill
                  tone={
                    live
                      ? 'live'
                      : call.state === 'done'
                        ? 'muted'
                        : call.state === 'missed'
                          ? 'warn'
                          : 'danger'
                  }
                >
                  {live ? <LiveDot /> : null}
                  {t(callStateText(call.state))}
                </Pill>
                {call.seconds > 0 ? ` ${formatDuration(call.seconds)}` : ''} ·{' '}
                {t(formatDayTime(call.at))}
              </div>
            </div>
          </div>
          {call.task.de ? (
            <section class="ch-callsheet__section">
              <h3>{t(t7.task)}</h3>
              <p>{t(call.task)}</p>
              {call.direction === 'out' && approver ? (
                <p class="ch-muted">
                  {t({
                    de: `Freigegeben von ${approver.name}`,
                    en: `Approved by ${approver.name}`,
                  })}
                </p>
              ) : null}
            </section>
          ) : null}
          {call.result ? (
            <section class="ch-callsheet__section">
              <h3>{t(t7.wrong)}</h3>
              <p>{t(call.result)}</p>
            </section>
          ) : null}
          <section class="ch-callsheet__section">
            <h3>{t(t7.transcript)}</h3>
            {transcript.length ? (
              <ul class="ch-transcript">
                {transcript.map((entry, i) => (
                  <li key={i} class={entry.who === 'bot' ? '' : 'ch-transcript--other'}>
                    <span class="ch-transcript__who">
                      {entry.who === 'bot' ? botName : call.counterpart}
                    </span>
                    <span class="ch-transcript__text">{quote(lang, t(entry.text))}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <p class="ch-muted">
                {t(
                  live
                    ? t7.afterCall
                    : call.hasTranscript
                      ? t7.loadingTranscript
                      : call.state === 'failed'
                        ? t7.noCall
                        : t7.none,
                )}
              </p>
            )}
          </section>
          <p class="ch-muted ch-callsheet__foot">
            {t({
              de: `${botName} sagt am Anfang jedes Gesprächs, dass hier ein KI-Assistent spricht. Die Mitschrift sehen nur die Menschen im Chat dieses Anrufs.`,
              en: `${botName} says at the start of every call that an AI assistant is speaking. Only the people in this call's chat see the transcript.`,
            })}
          </p>
        </div>
      ) : null}
    </Sheet>
  );
}
