// Numbered steps with a state, and the command box with its copy button.
import type { ComponentChildren } from 'preact';
import { useTranslate } from '../../core/text';
import { Button, CheckIcon, CloseIcon } from '../../core/ui';
import { Spinner } from './icons';
import { texts } from './texts';

export type StepState = 'done' | 'busy' | 'error' | 'todo';

export function Step(props: {
  n: number;
  state: StepState;
  title: ComponentChildren;
  children?: ComponentChildren;
}) {
  const { n, state, title, children } = props;
  return (
    <li class={`pc-step pc-step--${state}`} data-state={state}>
      <span class="pc-step__mark" aria-hidden="true">
        {state === 'done' ? (
          <CheckIcon size={14} />
        ) : state === 'busy' ? (
          <Spinner />
        ) : state === 'error' ? (
          <CloseIcon size={14} />
        ) : (
          n
        )}
      </span>
      <div class="pc-step__text">
        <div class="pc-step__title">{title}</div>
        {children}
      </div>
    </li>
  );
}

export function CommandBox(props: {
  command: string;
  copied: boolean;
  onCopied: (done: boolean) => void;
}) {
  const t = useTranslate();
  const { command, copied, onCopied } = props;
  const copy = () => {
    // Outside a secure context there is no clipboard at all: that is a failed copy too.
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(command))
      .then(
        () => onCopied(true),
        () => onCopied(false),
      );
  };
  return (
    <div class="pc-cmd">
      <code class="pc-cmd__text">{command}</code>
      <Button size="sm" variant="outline" onClick={copy}>
        {t(copied ? texts.copied : texts.copy)}
      </Button>
    </div>
  );
}

/** An engine tool's output, collapsed until asked for. */
export function Output({ summary, detail }: { summary: string; detail: string }) {
  return (
    <details class="pc-output">
      <summary>{summary}</summary>
      <pre class="pc-output__text">{detail}</pre>
    </details>
  );
}
