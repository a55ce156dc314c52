// Buttons, badges, pills and the live dot: the smallest building blocks of every screen.
import type { ComponentChildren, JSX } from 'preact';

export type ButtonVariant = 'primary' | 'live' | 'outline' | 'ghost' | 'danger' | 'subtle';
export type ButtonSize = 'sm' | 'md' | 'lg';

export type ButtonProps = {
  variant?: ButtonVariant;
  size?: ButtonSize;
  /** Stretches across the full width of its container. */
  block?: boolean;
} & JSX.ButtonHTMLAttributes<HTMLButtonElement>;

function classes(...names: (string | false | undefined | null)[]): string {
  return names.filter(Boolean).join(' ');
}

export function Button({
  variant = 'outline',
  size = 'md',
  block,
  class: cls,
  type,
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type ?? 'button'}
      class={classes(
        'm-btn',
        `m-btn--${variant}`,
        `m-btn--${size}`,
        block && 'm-btn--block',
        cls as string,
      )}
      {...rest}
    />
  );
}

export type IconButtonProps = { label: string; children: ComponentChildren } & Omit<
  JSX.ButtonHTMLAttributes<HTMLButtonElement>,
  'label'
>;

/** An icon-only button; its label is both its accessible name and its tooltip. */
export function IconButton({ label, class: cls, type, children, ...rest }: IconButtonProps) {
  return (
    <button
      type={type ?? 'button'}
      class={classes('m-icon-btn', cls as string)}
      aria-label={label}
      title={label}
      {...rest}
    >
      {children}
    </button>
  );
}

export function CountBadge({
  count,
  tone = 'attention',
}: {
  count: number;
  tone?: 'attention' | 'muted';
}) {
  if (!count) return null;
  return <span class={`m-count m-count--${tone}`}>{count}</span>;
}

export type PillTone = 'muted' | 'live' | 'warn' | 'ok' | 'danger';

export function Pill({
  tone = 'muted',
  children,
}: {
  tone?: PillTone;
  children: ComponentChildren;
}) {
  return <span class={`m-pill m-pill--${tone}`}>{children}</span>;
}

/** A small pulsing dot; the pulse stops when reduced motion is preferred (see ui.css). */
export function LiveDot({ label }: { label?: string }) {
  return label ? (
    <span class="m-live-dot" role="img" aria-label={label} />
  ) : (
    <span class="m-live-dot" aria-hidden="true" />
  );
}

export { classes };
