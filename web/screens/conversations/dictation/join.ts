// How dictated text joins the draft, and the one cut to the longest message that never leaves
// half a character behind (the service refuses a lone surrogate as invalid JSON).

/** Longest draft and message, in UTF-16 code units as the text area counts them. */
export const MAX_MESSAGE = 8000;

/** `text` cut to at most `max` code units, one less when the cut would split a surrogate pair. */
export function cutText(text: string, max: number = MAX_MESSAGE): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  const splitsPair = last >= 0xd800 && last <= 0xdbff;
  return text.slice(0, splitsPair ? max - 1 : max);
}

/**
 * The draft with dictated text added: runs of white space in the addition become one blank and
 * its ends are trimmed; an empty addition leaves the draft as it is; a blank goes between a
 * draft that does not end in white space and the addition; the result is cut to the longest
 * message.
 */
export function joinDictation(draft: string, addition: string): string {
  const clean = addition.replace(/\s+/g, ' ').trim();
  if (!clean) return draft;
  const gap = draft && !/\s$/.test(draft) ? ' ' : '';
  return cutText(draft + gap + clean);
}
