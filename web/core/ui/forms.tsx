// Choice and entry controls: segmented control, tab strip, field, inputs, switch.
import type { ComponentChildren, JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { CountBadge, classes } from './basics';

export interface Option<V extends string> {
  value: V;
  label: ComponentChildren;
}

/** Moves the choice with the arrow keys like a native radio group. */
function arrowStep(event: KeyboardEvent): number {
  if (event.key === 'ArrowRight' || event.key === 'ArrowDown') return 1;
  if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') return -1;
  return 0;
}

export function Segmented<V extends string>(props: {
  value: V;
  options: Option<V>[];
  label: string;
  onChange: (value: V) => void;
  size?: 'sm' | 'md';
}) {
  const { value, options, label, onChange, size = 'md' } = props;
  const group = useRef<HTMLDivElement>(null);
  const onKeyDown = (event: KeyboardEvent) => {
    const step = arrowStep(event);
    if (!step) return;
    event.preventDefault();
    const index = options.findIndex((o) => o.value === value);
    const next = options[(index + step + options.length) % options.length];
    onChange(next.value);
    const buttons = group.current?.querySelectorAll<HTMLButtonElement>('[role="radio"]');
    buttons?.[options.indexOf(next)]?.focus();
  };
  return (
    <div
      ref={group}
      class={`m-seg m-seg--${size}`}
      role="radiogroup"
      aria-label={label}
      onKeyDown={onKeyDown}
    >
      {options.map((option) => {
        const checked = option.value === value;
        return (
          <button
            type="button"
            role="radio"
            aria-checked={checked}
            tabIndex={checked ? 0 : -1}
            class={classes('m-seg__opt', checked && 'm-seg__opt--on')}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

export interface Tab<V extends string> {
  value: V;
  label: ComponentChildren;
  count?: number;
}

const TAB_SPARE_PX = 24;

/** Scrolls `strip` so that `tab` is fully visible with some room to spare. */
export function revealTab(strip: HTMLElement, tab: HTMLElement): void {
  const start = tab.offsetLeft - TAB_SPARE_PX;
  const end = tab.offsetLeft + tab.offsetWidth + TAB_SPARE_PX;
  if (start < strip.scrollLeft) strip.scrollLeft = Math.max(0, start);
  else if (end > strip.scrollLeft + strip.clientWidth) strip.scrollLeft = end - strip.clientWidth;
}

export function TabStrip<V extends string>(props: {
  value: V;
  tabs: Tab<V>[];
  label: string;
  onChange: (value: V) => void;
}) {
  const { value, tabs, label, onChange } = props;
  const strip = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = strip.current;
    const selected = el?.querySelector<HTMLElement>('[aria-selected="true"]');
    if (el && selected) revealTab(el, selected);
  }, [value]);
  const onKeyDown = (event: KeyboardEvent) => {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const index = tabs.findIndex((t) => t.value === value);
    const next = tabs[(index + step + tabs.length) % tabs.length];
    onChange(next.value);
    strip.current?.querySelectorAll<HTMLElement>('[role="tab"]')[tabs.indexOf(next)]?.focus();
  };
  return (
    <div ref={strip} class="m-tabs" role="tablist" aria-label={label} onKeyDown={onKeyDown}>
      {tabs.map((tab) => {
        const selected = tab.value === value;
        return (
          <button
            type="button"
            role="tab"
            aria-selected={selected}
            tabIndex={selected ? 0 : -1}
            class={classes('m-tab', selected && 'm-tab--on')}
            onClick={() => onChange(tab.value)}
          >
            {tab.label}
            {tab.count ? <CountBadge count={tab.count} tone="muted" /> : null}
          </button>
        );
      })}
    </div>
  );
}

export function Field(props: {
  label: ComponentChildren;
  id: string;
  hint?: ComponentChildren;
  children: ComponentChildren;
}) {
  const { label, id, hint, children } = props;
  return (
    <div class="m-field">
      <label class="m-field__label" for={id}>
        {label}
      </label>
      {children}
      {hint ? (
        <div class="m-field__hint" id={`${id}-hint`}>
          {hint}
        </div>
      ) : null}
    </div>
  );
}

type Invalid = { invalid?: boolean };

export function TextInput({
  invalid,
  class: cls,
  ...rest
}: Invalid & JSX.InputHTMLAttributes<HTMLInputElement>) {
  return (
    <input
      class={classes('m-input', invalid && 'm-input--invalid', cls as string)}
      aria-invalid={invalid || undefined}
      {...rest}
    />
  );
}

export function TextArea({
  invalid,
  class: cls,
  ...rest
}: Invalid & JSX.TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return (
    <textarea
      class={classes('m-input', 'm-textarea', invalid && 'm-input--invalid', cls as string)}
      aria-invalid={invalid || undefined}
      {...rest}
    />
  );
}

export function Select({
  invalid,
  class: cls,
  ...rest
}: Invalid & JSX.SelectHTMLAttributes<HTMLSelectElement>) {
  return (
    <select
      class={classes('m-input', 'm-select', invalid && 'm-input--invalid', cls as string)}
      aria-invalid={invalid || undefined}
      {...rest}
    />
  );
}

export function Switch(props: {
  checked: boolean;
  label: string;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  id?: string;
}) {
  const { checked, label, disabled, onChange, id } = props;
  return (
    <button
      type="button"
      id={id}
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      class={classes('m-switch', checked && 'm-switch--on')}
      onClick={() => onChange(!checked)}
    >
      <span class="m-switch__knob" aria-hidden="true" />
    </button>
  );
}
