// A bot's request for approval: decided as one line, pending with its buttons or the
// line saying who must decide.
import { useState } from 'preact/hooks';
import { findById } from '../../core/store/id-index';
import { useSelect } from '../../core/store';
import type { ApprovalMessage } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { Button } from '../../core/ui';
import { decidedLine, waitingLine } from './approval-texts';
import { CheckMark, CrossMark, ToolIcon, actionTool } from './icons';
import { decideApproval } from './operations';
import { texts } from './texts';
import './approval-card.css';

const FIXED_WIDTH = new Set(['command', 'hub', 'write']);

export function ApprovalCard(props: {
  message: ApprovalMessage;
  /** "Anders machen": in a chat it prepares the draft, on home it opens the chat. */
  onDifferently: (message: ApprovalMessage) => void;
  /** An extra class for the title, for screens that style it themselves. */
  titleClass?: string;
}) {
  const { message, onDifferently } = props;
  const t = useTranslate();
  const me = useSelect((s) => s.me);
  const decider = useSelect((s) =>
    message.decider ? findById(s.people, message.decider) : undefined,
  );
  const decidedBy = useSelect((s) =>
    message.decidedBy ? findById(s.people, message.decidedBy) : undefined,
  );
  const [busy, setBusy] = useState(false);

  if (message.state !== 'pending') {
    const approved = message.state === 'approved';
    return (
      <div class={`ch-approval ch-approval--decided${approved ? ' ch-approval--approved' : ''}`}>
        <span class="ch-approval__verdict">{approved ? <CheckMark /> : <CrossMark />}</span>
        <span>{t(decidedLine(message.state, decidedBy?.name, message.title))}</span>
      </div>
    );
  }

  const decide = async (approve: boolean) => {
    setBusy(true);
    try {
      await decideApproval(message.id, approve);
    } finally {
      setBusy(false);
    }
  };
  const mayDecide = !message.decider || message.decider === me;
  const preview = message.preview ? t(message.preview) : '';
  return (
    <div class="ch-approval" role="group" aria-label={t(message.title)}>
      <div class="ch-approval__head">
        <span class="ch-approval__icon">
          <ToolIcon tool={actionTool(message.action)} size={16} />
        </span>
        <span class={`ch-approval__title${props.titleClass ? ` ${props.titleClass}` : ''}`}>
          {t(message.title)}
        </span>
      </div>
      <p class="ch-approval__body">{t(message.body)}</p>
      {preview ? (
        <pre
          class={`ch-approval__preview${FIXED_WIDTH.has(message.action) ? ' ch-approval__preview--code' : ''}`}
        >
          {preview}
        </pre>
      ) : null}
      {mayDecide ? (
        <div class="ch-approval__actions">
          <Button
            variant={message.destructive ? 'danger' : 'primary'}
            size="sm"
            disabled={busy}
            onClick={() => void decide(true)}
          >
            {t(message.approveLabel)}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => void decide(false)}>
            {t(texts.decline)}
          </Button>
          <Button variant="ghost" size="sm" disabled={busy} onClick={() => onDifferently(message)}>
            {t(texts.differently)}
          </Button>
        </div>
      ) : (
        <p class="ch-approval__waiting">{t(waitingLine(message.action, decider?.name))}</p>
      )}
    </div>
  );
}
