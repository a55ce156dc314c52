// Names in the spend section's by-model list and the key hints of the provider form.
import { modelDisplayName } from '../../../bots';
import { textIn, type Lang } from '../../../../core/text/bilingual';

/** The usual beginning of each provider's keys (placeholder of its key field); none for some. */
export const KEY_HINTS: Readonly<Record<string, string>> = {
  openai: 'sk-…',
  gemini: 'AIza…',
  deepseek: 'sk-…',
  xai: 'xai-…',
  openrouter: 'sk-or-…',
  groq: 'gsk_…',
};

export interface SpendModelRow {
  provider: string;
  model: string;
  name?: string;
}

/** How a model of the spend answer reads: dated Claude ids lose their date. */
export function spendModelName(row: SpendModelRow, lang: Lang): string {
  if (row.provider === 'anthropic') {
    return modelDisplayName(row.model.replace(/-\d{8}$/, ''), lang);
  }
  if (row.provider === 'orvex' && row.name) {
    return textIn(lang, { de: `${row.name} über Orvex`, en: `${row.name} via Orvex` });
  }
  return modelDisplayName(`${row.provider}/${row.model}`, lang);
}
