import type { Lang } from '../text/bilingual';
import { readStored } from './storage';

export type Theme = 'light' | 'dark' | 'system';

export const THEME_KEY = 'murra.theme';
export const LANG_KEY = 'murra.lang';
export const SESSION_KEY = 'murra.session';

export const THEMES: readonly Theme[] = ['light', 'dark', 'system'];
export const LANGS: readonly Lang[] = ['de', 'en'];

export function isTheme(value: unknown): value is Theme {
  return typeof value === 'string' && (THEMES as readonly string[]).includes(value);
}

export function isLang(value: unknown): value is Lang {
  return typeof value === 'string' && (LANGS as readonly string[]).includes(value);
}

/** The stored theme preference; "system" when none (or an unknown value) is stored. */
export function storedTheme(): Theme {
  const value = readStored(THEME_KEY);
  return isTheme(value) ? value : 'system';
}

/** The stored interface language; German when none (or an unknown value) is stored. */
export function storedLang(): Lang {
  const value = readStored(LANG_KEY);
  return isLang(value) ? value : 'de';
}

/** Whether a session token is stored (decides the first top-level screen). */
export function hasStoredSession(): boolean {
  return Boolean(readStored(SESSION_KEY));
}
