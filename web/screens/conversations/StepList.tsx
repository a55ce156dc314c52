// A bot's work steps, grouped under their head steps; each group opens on its own.
import { useId, useState } from 'preact/hooks';
import type { Step } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { CheckMark, ChevronIcon, CrossMark, ToolIcon, WaitingMark } from './icons';
import { groupSteps, stepsSummary, type StepGroup } from './steps';

function StateMark({ state }: { state: string }) {
  if (state === 'done')
    return (
      <span class="ch-step__mark ch-step__mark--done">
        <CheckMark size={13} />
      </span>
    );
  if (state === 'running') return <span class="ch-step__mark ch-spinner" />;
  if (state === 'failed')
    return (
      <span class="ch-step__mark ch-step__mark--failed">
        <CrossMark size={13} />
      </span>
    );
  return (
    <span class="ch-step__mark ch-step__mark--waiting">
      <WaitingMark size={14} />
    </span>
  );
}

function StepLine({ step, sub }: { step: Step; sub?: boolean }) {
  const t = useTranslate();
  const waiting = step.state !== 'done' && step.state !== 'running' && step.state !== 'failed';
  return (
    <>
      <StateMark state={step.state} />
      <span
        class={`ch-step__label${sub ? ' ch-step__label--sub' : ''}${waiting ? ' ch-step__label--waiting' : ''}`}
      >
        {t(step.label)}
      </span>
      {step.meta ? <span class="ch-step__meta">{t(step.meta)}</span> : null}
      <span class="ch-step__tool">
        <ToolIcon tool={step.tool} size={14} />
      </span>
    </>
  );
}

function Group({ group }: { group: StepGroup }) {
  const t = useTranslate();
  const [open, setOpen] = useState(false);
  const subsId = useId();
  if (group.subs.length === 0) {
    return (
      <li class="ch-step">
        <StepLine step={group.head} />
      </li>
    );
  }
  return (
    <li class="ch-step-group">
      <button
        type="button"
        class="ch-step ch-step--toggle"
        aria-expanded={open}
        aria-controls={subsId}
        onClick={() => setOpen(!open)}
      >
        <StepLine step={group.head} />
        <span class={`ch-step__chevron${open ? ' ch-step__chevron--open' : ''}`}>
          <ChevronIcon size={13} />
        </span>
      </button>
      <ul
        id={subsId}
        class="ch-step-subs"
        hidden={!open}
        aria-label={t({
          de: `Schritte von ${group.head.label.de}`,
          en: `Steps of ${group.head.label.en}`,
        })}
      >
        {group.subs.map((step, i) => (
          <li key={i} class="ch-step ch-step--sub">
            <StepLine step={step} sub />
          </li>
        ))}
      </ul>
    </li>
  );
}

export function StepList({ steps }: { steps: readonly Step[] }) {
  const t = useTranslate();
  const groups = groupSteps(steps);
  return (
    <ul class="ch-steps" aria-label={t(stepsSummary(groups))}>
      {groups.map((group, i) => (
        <Group key={i} group={group} />
      ))}
    </ul>
  );
}
