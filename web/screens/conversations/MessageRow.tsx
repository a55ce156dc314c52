// One message of the list: system notices by kind, otherwise a row with author and content.
// The list hands each row its author, the bots and the language, so that a row holds no store
// subscription of its own and a long chat mounts its rows without hundreds of them.
import { memo } from '../../core/ui/memo';
import { useState } from 'preact/hooks';
import { BotAvatar, PersonAvatar } from '../../core/avatars';
import { findById } from '../../core/store/id-index';
import { useSelect } from '../../core/store';
import type { ApprovalMessage, Bot, Message, Person } from '../../core/store/types';
import { textIn, useTranslate, type Bilingual, type Lang } from '../../core/text';
import { ApprovalCard } from './ApprovalCard';
import { CallCard } from './CallCard';
import { InfoIcon } from './icons';
import { splitMentions } from './mentions';
import { StepList } from './StepList';
import { texts } from './texts';

/** A text with its @mentions of known bots as chips; everything else stays plain. */
export function MessageText({ text, bots }: { text: string; bots: readonly Bot[] }) {
  return (
    <div class="ch-text">
      {splitMentions(text, bots).map((piece, i) =>
        piece.kind === 'mention' ? (
          <span key={i} class="ch-chip">
            <BotAvatar bot={piece.bot as Bot} size={14} title="" />
            {piece.bot.name}
          </span>
        ) : (
          piece.text
        ),
      )}
    </div>
  );
}

function Notice({ message }: { message: Message }) {
  const t = useTranslate();
  const botId = message.kind === 'followup' || message.kind === 'wake' ? message.botId : '';
  const botName = useSelect((s) => (botId ? findById(s.bots, botId)?.name : undefined));
  const [open, setOpen] = useState(false);
  const name = botName ?? t(texts.aBot);
  switch (message.kind) {
    case 'followup':
    case 'wake':
    case 'routine': {
      const head =
        message.kind === 'followup'
          ? t({ de: `Wiedervorlage von ${name}`, en: `Follow-up by ${name}` })
          : message.kind === 'wake'
            ? t({ de: `Dauerbetrieb weckt ${name}`, en: `Always on wakes ${name}` })
            : `${t(texts.routine)} ${t(message.title)}`;
      const body =
        message.kind === 'followup'
          ? message.note
          : message.kind === 'wake'
            ? message.why
            : message.prompt;
      return (
        <div class={`ch-notice ch-notice--${message.kind}`}>
          <div class="ch-notice__head">
            {head} · {message.at}
          </div>
          <div class="ch-notice__body">{body}</div>
        </div>
      );
    }
    case 'note':
      return (
        <div class="ch-note">
          <div class="ch-note__line">
            <InfoIcon size={14} />
            <span>{t(message.text)}</span>
            <span class="ch-note__time">{message.at}</span>
          </div>
          {message.detail ? (
            <>
              <button
                type="button"
                class="ch-note__toggle"
                aria-expanded={open}
                onClick={() => setOpen(!open)}
              >
                {t(texts.showOutput)}
              </button>
              {open ? <pre class="ch-note__detail">{message.detail}</pre> : null}
            </>
          ) : null}
        </div>
      );
    default:
      return null;
  }
}

function Content(props: {
  message: Message;
  bots: readonly Bot[];
  lang: Lang;
  onDifferently: (m: ApprovalMessage) => void;
  onOpenCall: (id: string) => void;
}) {
  const { message, bots, lang } = props;
  const t = (text: Bilingual | undefined) => textIn(lang, text);
  switch (message.kind) {
    case 'text':
      return message.text.de ? (
        <MessageText text={t(message.text)} bots={bots} />
      ) : (
        <span class="ch-writing">
          <span class="ch-spinner" role="status" aria-label={t(texts.writing)} />
          {t(texts.writing)}
        </span>
      );
    case 'steps':
      return (
        <>
          {message.text && t(message.text) ? (
            <MessageText text={t(message.text)} bots={bots} />
          ) : null}
          <StepList steps={message.steps} />
        </>
      );
    case 'approval':
      return <ApprovalCard message={message} onDifferently={props.onDifferently} />;
    case 'call':
      return <CallCard callId={message.callId} onOpen={props.onOpenCall} />;
    default:
      return null;
  }
}

export const MessageRow = memo(function MessageRow(props: {
  message: Message;
  compact: boolean;
  /** The author when a bot, else undefined. */
  bot: Bot | undefined;
  /** The author when a person, else undefined. */
  person: Person | undefined;
  bots: readonly Bot[];
  lang: Lang;
  onDifferently: (m: ApprovalMessage) => void;
  onOpenCall: (id: string) => void;
}) {
  const { message, compact, bot, person, lang } = props;
  if (message.author === 'system') return <Notice message={message} />;
  const t = (text: Bilingual) => textIn(lang, text);
  const pending = message.id.startsWith('tmp-');
  const name = bot?.name ?? person?.name ?? t(texts.formerMember);
  return (
    <article
      class={`ch-row${compact ? ' ch-row--compact' : ''}${pending ? ' ch-row--pending' : ''}`}
      data-message-id={message.id}
      aria-busy={pending || undefined}
    >
      <div class="ch-row__avatar">
        {compact ? null : bot ? (
          <BotAvatar bot={bot} size={32} />
        ) : (
          <PersonAvatar person={person ?? { name, initials: '?' }} size={32} />
        )}
      </div>
      <div class="ch-row__main">
        {compact ? null : (
          <div class="ch-row__meta">
            <span class="ch-row__name">{name}</span>
            {bot && t(bot.role) ? <span class="ch-row__role">{t(bot.role)}</span> : null}
            <span class="ch-row__time">{message.at}</span>
          </div>
        )}
        <Content
          message={message}
          bots={props.bots}
          lang={lang}
          onDifferently={props.onDifferently}
          onOpenCall={props.onOpenCall}
        />
      </div>
    </article>
  );
});
