// What the model picker decides before it draws: the price format, the default model of a
// new bot, the starting payment tab, the explanation and the warning.
import { formatEuro } from '../../../core/format';
import type { HostedClaudeModel, ModelKey, OrvexAi, Person } from '../../../core/store/types';
import type { Bilingual, Lang } from '../../../core/text/bilingual';
import { DEFAULT_CLAUDE_MODEL, modelDisplayName, readModelId } from '../model-names';
import { pickerTexts as t } from './texts';

export type PayTab = 'orvex' | 'key';

/** One price in euros per million tokens: 2 decimals, up to 3 below 0.10. */
export function formatModelPrice(amount: number, lang: Lang): string {
  const known = priceTexts[lang].get(amount);
  if (known !== undefined) return known;
  const text = amount >= 0.1 ? formatEuro(amount, lang) : smallEuro[lang].format(amount);
  // A list of thousands of models has few distinct prices: each is formatted once.
  if (priceTexts[lang].size >= PRICE_TEXTS_HELD) priceTexts[lang].clear();
  priceTexts[lang].set(amount, text);
  return text;
}

const PRICE_TEXTS_HELD = 4096;
const priceTexts: Record<Lang, Map<number, string>> = { de: new Map(), en: new Map() };

// Made once: a number format is costly to build, and a long list shows many prices.
const smallEuro: Record<Lang, Intl.NumberFormat> = {
  de: smallEuroFormat('de-DE'),
  en: smallEuroFormat('en-GB'),
};

function smallEuroFormat(locale: string): Intl.NumberFormat {
  return new Intl.NumberFormat(locale, {
    style: 'currency',
    currency: 'EUR',
    minimumFractionDigits: 2,
    maximumFractionDigits: 3,
  });
}

/** Whether a model has both prices. */
export function hasPrices<
  T extends { readonly inEur?: number | null; readonly outEur?: number | null },
>(model: T): model is T & { readonly inEur: number; readonly outEur: number } {
  return typeof model.inEur === 'number' && typeof model.outEur === 'number';
}

/** Both prices of a model, or null when one of them is missing. */
export function modelPrices(
  model: { readonly inEur?: number | null; readonly outEur?: number | null },
  lang: Lang,
): { input: string; output: string } | null {
  if (!hasPrices(model)) return null;
  return {
    input: formatModelPrice(model.inEur, lang),
    output: formatModelPrice(model.outEur, lang),
  };
}

const hasKey = (keys: readonly ModelKey[], provider: string) =>
  keys.some((k) => k.provider === provider);

/** The model a new bot starts with. */
export function defaultModel(keys: readonly ModelKey[], orvexAi: OrvexAi | null): string {
  if (hasKey(keys, 'anthropic') || !orvexAi?.available) return DEFAULT_CLAUDE_MODEL;
  const hosted = orvexAi.claude.find((m) => m.model === DEFAULT_CLAUDE_MODEL);
  return hosted ? hosted.id : DEFAULT_CLAUDE_MODEL;
}

export interface PickerFacts {
  readonly provider: string;
  readonly model: string;
  readonly keyMissing: boolean;
  readonly hostedAvailable: boolean;
  /** The hosted entry of the chosen bare Claude model, when the record offers one. */
  readonly hostedEquivalent: HostedClaudeModel | null;
}

export function pickerFacts(
  identifier: string,
  keys: readonly ModelKey[],
  orvexAi: OrvexAi | null,
): PickerFacts {
  const { provider, model } = readModelId(identifier);
  const hostedAvailable = orvexAi?.available === true;
  const hostedEquivalent =
    provider === 'anthropic' ? (orvexAi?.claude.find((m) => m.model === model) ?? null) : null;
  return {
    provider,
    model,
    keyMissing: provider !== 'orvex' && !hasKey(keys, provider),
    hostedAvailable,
    hostedEquivalent,
  };
}

/** The payment tab the picker opens on. */
export function startTab(facts: PickerFacts): PayTab {
  if (facts.provider === 'orvex') return 'orvex';
  return facts.keyMissing && facts.hostedAvailable ? 'orvex' : 'key';
}

/** The identifier chosen when the payment tab switches, or null to keep the current one. */
export function switchTabChoice(
  to: PayTab,
  identifier: string,
  keys: readonly ModelKey[],
  orvexAi: OrvexAi | null,
): string | null {
  const facts = pickerFacts(identifier, keys, orvexAi);
  if (to === 'orvex') return facts.hostedEquivalent?.id ?? null;
  if (identifier.startsWith('orvex/claude-') && hasKey(keys, 'anthropic')) return facts.model;
  return null;
}

const firstWord = (name: string) => name.trim().split(/\s+/)[0] ?? '';

export interface ExplainInput {
  readonly bot: string;
  readonly locked: boolean;
  readonly tab: PayTab;
  readonly hostedAvailable: boolean;
  readonly creatorId: string;
  readonly me: string;
  readonly ownerId: string;
  readonly people: readonly Person[];
}

/** The one explanation under the legend "Modell". */
export function explanation(input: ExplainInput): Bilingual {
  const { bot, people } = input;
  if (input.locked) {
    const creator = people.find((p) => p.id === input.creatorId);
    return creator ? t.lockedBy(firstWord(creator.name)) : t.lockedAdmin;
  }
  if (input.tab === 'orvex' && input.hostedAvailable) {
    const owner = people.find((p) => p.id === input.ownerId);
    const payer =
      input.me === input.ownerId ? t.payerMine : t.payerOwner(firstWord(owner?.name ?? ''));
    return t.hostedExplain(bot, payer);
  }
  return t.keyExplain(bot);
}

export type Warning =
  | { kind: 'hostedOff'; text: Bilingual }
  | {
      kind: 'keyMissing';
      text: Bilingual;
      /** What follows the warning: a button to the hosted equivalent, a hint, or a settings link. */
      then:
        | { kind: 'useHosted'; label: Bilingual; id: string }
        | { kind: 'hint'; text: Bilingual }
        | { kind: 'link'; label: Bilingual; href: string };
    };

/** The warning for the chosen model, or null. */
export function warning(
  identifier: string,
  facts: PickerFacts,
  bot: string,
  locked: boolean,
): Warning | null {
  const name: Bilingual = {
    de: modelDisplayName(identifier, 'de'),
    en: modelDisplayName(identifier, 'en'),
  };
  if (facts.provider === 'orvex') {
    return facts.hostedAvailable ? null : { kind: 'hostedOff', text: t.hostedOff(name, bot) };
  }
  if (!facts.keyMissing) return null;
  const text = t.keyMissing(name, bot);
  if (facts.hostedEquivalent && facts.hostedAvailable && !locked) {
    return {
      kind: 'keyMissing',
      text,
      then: { kind: 'useHosted', label: t.useHosted(name), id: facts.hostedEquivalent.id },
    };
  }
  if (facts.hostedAvailable)
    return { kind: 'keyMissing', text, then: { kind: 'hint', text: t.pickHostedOrKey } };
  const href = facts.provider === 'anthropic' ? '/settings#ai' : '/settings#ai-providers';
  return { kind: 'keyMissing', text, then: { kind: 'link', label: t.addKey, href } };
}

/** Search is offered above this many items. */
export const SEARCH_FROM = 9;

/**
 * A search over `items` by name or identifier (query trimmed, any case). The lower-cased text of
 * every item is made once, on the first query, so each keystroke only compares strings and a
 * list shown without a query makes none. A query that contains the last one (a typed letter)
 * can only keep items the last one kept, so it looks at those alone; any other query starts
 * from the whole list again.
 */
export function modelSearch<T extends { readonly id: string; readonly name: string }>(
  items: readonly T[],
): (query: string) => readonly T[] {
  let texts: string[] | null = null;
  let last: { query: string; kept: number[]; found: readonly T[] } | null = null;
  return (query) => {
    const q = query.trim().toLowerCase();
    if (!q) return items;
    if (last?.query === q) return last.found;
    texts ??= items.map((i) => `${i.name.toLowerCase()}\n${i.id.toLowerCase()}`);
    const all = texts;
    const kept: number[] = [];
    if (last && q.includes(last.query)) {
      for (const n of last.kept) if (all[n].includes(q)) kept.push(n);
    } else {
      for (let n = 0; n < all.length; n++) if (all[n].includes(q)) kept.push(n);
    }
    const found = kept.length === items.length ? items : kept.map((n) => items[n]);
    last = { query: q, kept, found };
    return found;
  };
}

/** The items whose name or identifier contains the query (trimmed, any case). */
export function filterModels<T extends { readonly id: string; readonly name: string }>(
  items: readonly T[],
  query: string,
): readonly T[] {
  return modelSearch(items)(query);
}
