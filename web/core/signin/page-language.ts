// The cloud's account pages open in the app's language: the address carries it as `lang`
// (the pages fall back to the browser's languages without it).
import { get } from '../store/store';
import type { Lang } from '../text/bilingual';

/** `url` with the query parameter `lang` set to the app's language (or `lang`). */
export function withPageLanguage(url: string, lang: Lang = get().lang): string {
  try {
    const address = new URL(url);
    address.searchParams.set('lang', lang);
    return address.toString();
  } catch {
    return url;
  }
}
