// @mentions: cutting a message text into plain pieces and bot chips, and the query the
// composer's picker reacts to.

export interface NamedBot {
  readonly id: string;
  readonly name: string;
}

export type TextPiece =
  | { readonly kind: 'text'; readonly text: string }
  | { readonly kind: 'mention'; readonly bot: NamedBot; readonly text: string };

// "@" followed by letters of any script, digits 0-9 or underscores.
const MENTION = /@[\p{L}0-9_]+/gu;

/** Cuts `text` at every mention; a mention of a known bot (any case) becomes a chip piece. */
export function splitMentions(text: string, bots: readonly NamedBot[]): TextPiece[] {
  const pieces: TextPiece[] = [];
  let plain = '';
  let last = 0;
  for (const match of text.matchAll(MENTION)) {
    const at = match.index;
    const name = match[0].slice(1).toLowerCase();
    const bot = bots.find((b) => b.name.toLowerCase() === name);
    plain += text.slice(last, at);
    last = at + match[0].length;
    if (bot) {
      if (plain) pieces.push({ kind: 'text', text: plain });
      plain = '';
      pieces.push({ kind: 'mention', bot, text: match[0] });
    } else {
      plain += match[0];
    }
  }
  plain += text.slice(last);
  if (plain) pieces.push({ kind: 'text', text: plain });
  return pieces;
}

// A trailing "@" plus typed part, at the start of the draft or after white space.
const TRAILING = /(^|\s)@([\p{L}0-9_]*)$/u;

/** The typed part after a trailing "@", or null when the draft does not end in a mention. */
export function mentionQuery(draft: string): string | null {
  const match = TRAILING.exec(draft);
  return match ? match[2] : null;
}

/** The bots whose lower-cased name starts with the lower-cased query. */
export function matchingBots<B extends NamedBot>(bots: readonly B[], query: string): B[] {
  const wanted = query.toLowerCase();
  return bots.filter((b) => b.name.toLowerCase().startsWith(wanted));
}

/** The draft with its trailing "@" and typed part replaced by "@{name} ". */
export function takeMention(draft: string, name: string): string {
  const query = mentionQuery(draft);
  if (query === null) return draft;
  return `${draft.slice(0, draft.length - query.length - 1)}@${name} `;
}
