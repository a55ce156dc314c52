// Language for the texts the shared components bring along.
import { useSelect } from '../store/use-select';
import { textIn, type Bilingual } from '../text/bilingual';

/** A translator bound to the current language that re-renders its component on a switch. */
export function useUiText(): (text: string | Bilingual) => string {
  const lang = useSelect((s) => s.lang);
  return (text) => textIn(lang, text);
}
