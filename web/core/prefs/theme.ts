import { get, update } from '../store/store';
import { THEME_KEY, type Theme } from './keys';
import { writeStored } from './storage';

const DARK_QUERY = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches;
  } catch {
    return false;
  }
}

/** Whether `theme` shows dark right now. */
export function resolvesDark(theme: Theme): boolean {
  return theme === 'dark' || (theme === 'system' && systemPrefersDark());
}

/** Sets `data-theme` on the root element to "dark" or "light" for `theme`. */
export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute('data-theme', resolvesDark(theme) ? 'dark' : 'light');
}

/** Stores the preference (a failed write is ignored), applies it and puts it into the store. */
export function setTheme(theme: Theme): void {
  writeStored(THEME_KEY, theme);
  applyTheme(theme);
  update(() => ({ theme }));
}

/**
 * Re-applies the current theme whenever the system colour scheme changes, so "system" follows
 * the operating system live. Returns the function that stops listening.
 */
export function followSystemTheme(): () => void {
  let query: MediaQueryList;
  try {
    if (typeof matchMedia !== 'function') return () => {};
    query = matchMedia(DARK_QUERY);
  } catch {
    return () => {};
  }
  const onChange = () => applyTheme(get().theme);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
