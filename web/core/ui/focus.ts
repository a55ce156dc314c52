// Focus handling shared by the sheet and the dialog: keep Tab inside, give focus
// back to where it was when the overlay goes away.
import { useEffect, useLayoutEffect, useRef, type MutableRef } from 'preact/hooks';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (el) => !el.hasAttribute('inert') && el.getAttribute('aria-hidden') !== 'true',
  );
}

/** Cycles Tab and Shift+Tab among the focusable elements of `root`. */
export function trapTab(event: KeyboardEvent, root: HTMLElement): void {
  if (event.key !== 'Tab') return;
  const items = focusableIn(root);
  if (items.length === 0) {
    event.preventDefault();
    root.focus();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const active = root.ownerDocument.activeElement as HTMLElement | null;
  const inside = active !== null && root.contains(active);
  if (event.shiftKey && (!inside || active === first || active === root)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (!inside || active === last)) {
    event.preventDefault();
    first.focus();
  }
}

/**
 * While `open`, focuses what `pickInitial` chooses inside the overlay and keeps
 * focus trapped; when it closes (or unmounts), focus returns to where it was.
 */
export function useFocusTrap(
  open: boolean,
  root: MutableRef<HTMLElement | null>,
  pickInitial: (root: HTMLElement) => HTMLElement,
  onEscape: () => void,
): void {
  const escape = useRef(onEscape);
  escape.current = onEscape;
  const pick = useRef(pickInitial);
  pick.current = pickInitial;

  useLayoutEffect(() => {
    if (!open) return;
    const previous = document.activeElement as HTMLElement | null;
    const el = root.current;
    if (el) pick.current(el).focus();
    return () => {
      if (previous && typeof previous.focus === 'function' && previous.isConnected)
        previous.focus();
    };
  }, [open, root]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      const el = root.current;
      if (!el) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        escape.current();
      } else trapTab(event, el);
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [open, root]);
}
