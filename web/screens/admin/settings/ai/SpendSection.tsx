// The spend section (owners and admins): the month's figures, the limit and the model that
// always-on bots check with. Shown once its answer has loaded.
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { Button, TextInput } from '../../../../core/ui';
import { useSelect } from '../../../../core/store/use-select';
import { isAdmin } from '../../../../core/store/selectors';
import { formatEuro } from '../../../../core/format';
import { textIn, type Bilingual, type Lang } from '../../../../core/text/bilingual';
import { showToast } from '../../../../core/toast/toast';
import { updateWorkspace } from '../../update-workspace';
import { loadSpend, type SpendAnswer } from './actions';
import { AiPart } from './AiPart';
import { limitChanges, limitFieldText, readLimitEntry } from './limit-entry';
import { meterState } from './meter';
import { spendModelName } from './model-labels';
import { countText, euroText, monthText } from './numbers';
import { aiTexts } from './texts';
import { WakeModelChoice } from './WakeModelChoice';

const MAX_ROWS = 8;

export function SpendSection() {
  const admin = useSelect(isAdmin);
  return admin ? <SpendLoaded /> : null;
}

function SpendLoaded() {
  const lang = useSelect((s) => s.lang);
  const eur = useSelect((s) => s.spend?.eur);
  const limitEur = useSelect((s) => s.spend?.limitEur);
  const [answer, setAnswer] = useState<SpendAnswer | null>(null);
  const [entry, setEntry] = useState('');
  // The figures and language of the answer shown: a summary that only caught up with it
  // (the load itself updates the summary) needs no second load.
  const shown = useRef('');
  const show = (loaded: SpendAnswer | null) => {
    if (!loaded) return;
    shown.current = `${loaded.eur}|${loaded.limitEur}|${lang}`;
    setAnswer(loaded);
    setEntry(limitFieldText(loaded.limitEur, lang));
  };
  useEffect(() => {
    if (shown.current === `${eur}|${limitEur}|${lang}`) return;
    let live = true;
    void loadSpend().then((loaded) => live && show(loaded));
    return () => {
      live = false;
    };
    // The summary's figures and the language decide when the answer is read again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [eur, limitEur, lang]);
  if (!answer) return null;
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <AiPart id="ai-spend" title={t(aiTexts.spendTitle(monthText(answer.month)))}>
      <p class="ai-text">{t(aiTexts.spendText)}</p>
      <div class="ai-figure">
        <span class="ai-figure__amount">{formatEuro(answer.eur, lang)}</span>
        <span class="ai-figure__label">
          {answer.limitEur === null
            ? t(aiTexts.noLimit)
            : t(aiTexts.ofLimit(euroText(answer.limitEur)))}
        </span>
      </div>
      {answer.limitEur !== null ? (
        <Meter eur={answer.eur} limitEur={answer.limitEur} label={t(aiTexts.meterLabel)} />
      ) : null}
      {answer.orvex ? (
        <p class="ai-text">
          {t(
            answer.orvex.defaultLimitEur === null
              ? aiTexts.orvexPart(euroText(answer.orvex.eur))
              : aiTexts.orvexPartCapped(
                  euroText(answer.orvex.eur),
                  euroText(answer.orvex.defaultLimitEur),
                ),
          )}
        </p>
      ) : null}
      {answer.unpricedTokens > 0 ? (
        <p class="ai-muted">{t(aiTexts.unpriced(countText(answer.unpricedTokens)))}</p>
      ) : null}
      {answer.bots.length > 0 ? <SpendLists answer={answer} lang={lang} /> : null}
      <LimitForm
        current={answer.limitEur}
        entry={entry}
        onEntry={setEntry}
        onSaved={(loaded, removed) => {
          show(loaded);
          if (removed) setEntry('');
        }}
      />
      <WakeModelChoice />
    </AiPart>
  );
}

function Meter(props: { eur: number; limitEur: number; label: string }) {
  const { share, tone } = meterState(props.eur, props.limitEur);
  return (
    <div
      class={`ai-meter ai-meter--${tone}`}
      role="meter"
      aria-label={props.label}
      aria-valuemin={0}
      aria-valuemax={props.limitEur}
      aria-valuenow={Math.min(props.eur, props.limitEur)}
      data-tone={tone}
    >
      <div class="ai-meter__fill" style={{ width: `${(share * 100).toFixed(2)}%` }} />
    </div>
  );
}

function amountOrTokens(eur: number | null, tokens: number, lang: Lang): string {
  return eur === null ? textIn(lang, aiTexts.tokens(countText(tokens))) : formatEuro(eur, lang);
}

function SpendLists({ answer, lang }: { answer: SpendAnswer; lang: Lang }) {
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <div class="ai-lists">
      <div class="ai-list">
        <h4 class="ai-list__title">{t(aiTexts.byBot)}</h4>
        <ul>
          {answer.bots.slice(0, MAX_ROWS).map((bot) => (
            <li key={bot.botId} class="ai-list__row">
              <span>{bot.name ?? t(aiTexts.deletedBot)}</span>
              <span>{amountOrTokens(bot.eur, bot.tokens, lang)}</span>
            </li>
          ))}
        </ul>
      </div>
      <div class="ai-list">
        <h4 class="ai-list__title">{t(aiTexts.byModel)}</h4>
        <ul>
          {answer.models.slice(0, MAX_ROWS).map((model) => (
            <li key={`${model.provider}/${model.model}`} class="ai-list__row">
              <span>{spendModelName(model, lang)}</span>
              <span>{amountOrTokens(model.eur, model.tokens, lang)}</span>
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}

function LimitForm(props: {
  current: number | null;
  entry: string;
  onEntry: (text: string) => void;
  onSaved: (answer: SpendAnswer | null, removed: boolean) => void;
}) {
  const { current, entry, onEntry, onSaved } = props;
  const lang = useSelect((s) => s.lang);
  const [saving, setSaving] = useState(false);
  const id = useId();
  const t = (text: Bilingual) => textIn(lang, text);
  const read = readLimitEntry(entry);
  const canSave = limitChanges(read, current) && !saving;
  const save = async (eur: number | null) => {
    setSaving(true);
    const ok = await updateWorkspace({ aiLimitEur: eur });
    if (ok) {
      showToast(eur === null ? aiTexts.limitRemoved : aiTexts.limitSaved(euroText(eur)));
      onSaved(await loadSpend(), eur === null);
    }
    setSaving(false);
  };
  const submit = (event: Event) => {
    event.preventDefault();
    if (canSave && read.valid) void save(read.eur);
  };
  return (
    <form class="ai-form" onSubmit={submit}>
      <label class="ai-form__label" for={id}>
        {t(aiTexts.monthlyLimit)}
      </label>
      <div class="ai-form__line">
        <div class="ai-unit">
          <TextInput
            id={id}
            inputMode="decimal"
            autocomplete="off"
            placeholder={t(aiTexts.limitPlaceholder)}
            value={entry}
            invalid={!read.valid}
            aria-describedby={`${id}-hint`}
            onInput={(e) => onEntry((e.currentTarget as HTMLInputElement).value)}
          />
          <span class="ai-unit__text" aria-hidden="true">
            EUR
          </span>
        </div>
        <Button type="submit" variant="primary" disabled={!canSave}>
          {t(aiTexts.saveLimit)}
        </Button>
        {current !== null ? (
          <Button variant="ghost" disabled={saving} onClick={() => void save(null)}>
            {t(aiTexts.remove)}
          </Button>
        ) : null}
      </div>
      <p id={`${id}-hint`} class={read.valid ? 'ai-muted' : 'ai-error'}>
        {t(read.valid ? aiTexts.limitHint : aiTexts.limitInvalid)}
      </p>
    </form>
  );
}
