import type { Lang } from '../text/bilingual';
import { update } from '../store/store';
import { LANG_KEY } from './keys';
import { writeStored } from './storage';

/** Sets the document language attribute to `lang`. */
export function applyLang(lang: Lang): void {
  document.documentElement.lang = lang;
}

/** Stores the language (a failed write is ignored), applies it and puts it into the store. */
export function setLang(lang: Lang): void {
  writeStored(LANG_KEY, lang);
  applyLang(lang);
  update(() => ({ lang }));
}
