// The store actions of the AI settings: keys, spend, the hosted record, Orvex billing and
// workspace changes. Event-driven reloads and these actions share core/events/reloads.ts.
import { authConfig, deleteModelKey, getSpend, putModelKey } from '../../../../core/api/endpoints';
import { describeError } from '../../../../core/api/describe';
import { openUrl } from '../../../../core/bridge/open-url';
import { withPageLanguage } from '../../../../core/signin/page-language';
import { scheduleCreditReload } from '../../../../core/events/reloads';
import { get, update } from '../../../../core/store/store';
import { isAdmin } from '../../../../core/store/selectors';
import type { ModelKey, Spend } from '../../../../core/store/types';
import { showToast } from '../../../../core/toast/toast';

export interface SpendBot {
  botId: string;
  name: string | null;
  eur: number | null;
  tokens: number;
}

export interface SpendModel {
  provider: string;
  model: string;
  name?: string;
  eur: number | null;
  tokens: number;
}

/** GET /api/spend as the spend section reads it. */
export interface SpendAnswer {
  month: string;
  eur: number;
  limitEur: number | null;
  orvex?: { eur: number; defaultLimitEur: number | null };
  unpricedTokens: number;
  bots: SpendBot[];
  models: SpendModel[];
}

/** PUT the key; the answer replaces the provider's key in the store (moved to the end). */
export async function saveKey(provider: string, key: string, baseUrl?: string): Promise<ModelKey> {
  const answer = await putModelKey(provider, baseUrl === undefined ? { key } : { key, baseUrl });
  update((s) => ({ keys: [...s.keys.filter((k) => k.provider !== provider), answer] }));
  return answer;
}

export async function removeKey(provider: string): Promise<void> {
  await deleteModelKey(provider);
  update((s) => ({ keys: s.keys.filter((k) => k.provider !== provider) }));
}

function readSpend(raw: Record<string, unknown>): SpendAnswer {
  const number = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  return {
    month: typeof raw.month === 'string' ? raw.month : '',
    eur: number(raw.eur),
    limitEur: typeof raw.limitEur === 'number' ? raw.limitEur : null,
    ...(raw.orvex && typeof raw.orvex === 'object'
      ? { orvex: raw.orvex as SpendAnswer['orvex'] & object }
      : {}),
    unpricedTokens: number(raw.unpricedTokens),
    bots: Array.isArray(raw.bots) ? (raw.bots as SpendBot[]) : [],
    models: Array.isArray(raw.models) ? (raw.models as SpendModel[]) : [],
  };
}

/** Owners and admins only: the month's figures; the summary follows them. Null otherwise. */
export async function loadSpend(): Promise<SpendAnswer | null> {
  if (!isAdmin(get())) return null;
  try {
    const answer = readSpend(await getSpend());
    const spend: Spend = {
      ok: answer.limitEur === null || answer.eur < answer.limitEur,
      eur: answer.eur,
      limitEur: answer.limitEur,
    };
    update(() => ({ spend }));
    return answer;
  } catch {
    return null;
  }
}

/** One reload a second at most, shared with the `credit.changed` event. */
export const reloadHostedRecord = scheduleCreditReload;

export async function openOrvexBilling(): Promise<void> {
  try {
    const config = await authConfig();
    if (!config.hubUrl) throw new Error('no hub');
    await openUrl(withPageLanguage(`${config.hubUrl.replace(/\/+$/, '')}/billing`));
  } catch (error) {
    showToast(
      describeError(error, {
        de: 'Orvex ließ sich nicht öffnen.',
        en: 'Orvex could not be opened.',
      }),
    );
  }
}
