import { get } from '../store/store';
import { textIn, type Bilingual } from './bilingual';

/**
 * The text in the current interface language; a plain string is returned unchanged.
 * Components that read `lang` through the store hook re-render on a language switch.
 */
export function translate(text: string | Bilingual | null | undefined): string {
  return textIn(get().lang, text);
}
