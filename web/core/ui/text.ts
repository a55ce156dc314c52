// Store reading for the shared components: re-render when the selected value changes.
import { useEffect, useState } from 'preact/hooks';
import { get, subscribe } from '../store/store';
import { textIn, type Bilingual } from '../text/bilingual';
import type { State } from '../store/types';

/** The selector's value on the current state, kept fresh across store changes. */
export function useStoreValue<T>(selector: (state: State) => T): T {
  const [value, setValue] = useState(() => selector(get()));
  useEffect(() => {
    setValue(() => selector(get()));
    return subscribe((state) => setValue(() => selector(state)));
    // The selector is read afresh on every change; it is not a dependency of the subscription.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return value;
}

/** A translator bound to the current language that re-renders its component on a switch. */
export function useUiText(): (text: string | Bilingual) => string {
  const lang = useStoreValue((s) => s.lang);
  return (text) => textIn(lang, text);
}
