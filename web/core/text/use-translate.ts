import { useSelect } from '../store/use-select';
import { textIn, type Bilingual } from './bilingual';

/**
 * `translate` for components: re-renders the component when the language changes, so a
 * switch takes effect at once.
 */
export function useTranslate(): (text: string | Bilingual | null | undefined) => string {
  const lang = useSelect((s) => s.lang);
  return (text) => textIn(lang, text);
}
