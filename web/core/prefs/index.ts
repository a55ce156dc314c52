export {
  hasStoredSession,
  isLang,
  isTheme,
  LANG_KEY,
  SESSION_KEY,
  storedLang,
  storedTheme,
  THEME_KEY,
  type Theme,
} from './keys';
export { applyLang, setLang } from './lang';
export { readStored, removeStored, writeStored } from './storage';
export { applyTheme, followSystemTheme, resolvesDark, setTheme } from './theme';
