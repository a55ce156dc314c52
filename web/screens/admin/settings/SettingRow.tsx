// One row of a settings section: a label, an optional hint and the control.
import type { ComponentChildren } from 'preact';

export function SettingRow(props: {
  label: ComponentChildren;
  hint?: ComponentChildren;
  /** The id of the control, so the label names it and the hint describes it. */
  for?: string;
  children: ComponentChildren;
}) {
  const { label, hint, children } = props;
  const id = props.for;
  return (
    <div class="set-row">
      <div class="set-row__text">
        {id ? (
          <label class="set-row__label" for={id}>
            {label}
          </label>
        ) : (
          <div class="set-row__label">{label}</div>
        )}
        {hint ? (
          <div class="set-row__hint" id={id ? `${id}-hint` : undefined}>
            {hint}
          </div>
        ) : null}
      </div>
      <div class="set-row__control">{children}</div>
    </div>
  );
}
