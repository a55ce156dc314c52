import { update } from '../store/store';
import type { Bilingual } from '../text/bilingual';

/** How long a toast stays on screen. */
export const TOAST_MS = 5200;

let hideTimer: ReturnType<typeof setTimeout> | null = null;

function cancelHide(): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = null;
}

/**
 * Shows `text` as the one toast (replacing any on screen) for 5200 ms from now, optionally
 * with an undo action.
 */
export function showToast(text: Bilingual, undo?: () => void): void {
  cancelHide();
  const toast = undo ? { id: Date.now(), text, undo } : { id: Date.now(), text };
  update(() => ({ toast }));
  hideTimer = setTimeout(() => {
    hideTimer = null;
    update(() => ({ toast: null }));
  }, TOAST_MS);
}

/** Takes the toast off screen at once (its close button, or after its undo ran). */
export function clearToast(): void {
  cancelHide();
  update(() => ({ toast: null }));
}
