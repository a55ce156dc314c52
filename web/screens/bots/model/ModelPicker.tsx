// The model picker of the new-bot screen and the bot's Profile tab: payment tab, Claude cards,
// other providers' and hosted model lists, with the explanation and the warnings. It changes
// nothing in the store but the hosted model list; it only reports a new identifier.
import { useEffect, useId, useMemo, useState } from 'preact/hooks';
import { linkClick } from '../../../core/frame/nav';
import { Segmented, Select } from '../../../core/ui';
import { isAdmin } from '../../../core/store';
import { useSelect } from '../../../core/store/use-select';
import { textIn, type Lang } from '../../../core/text/bilingual';
import { CLAUDE_MODELS, providerName } from '../model-names';
import {
  explanation,
  modelPrices,
  pickerFacts,
  startTab,
  switchTabChoice,
  warning,
  type PayTab,
} from './model-choice';
import { loadHostedModels } from './hosted-models';
import { ModelList } from './ModelList';
import { claudeInfo, pickerTexts as t } from './texts';
import './model.css';

export interface ModelPickerProps {
  bot: string;
  creatorId: string;
  value: string;
  onChange: (identifier: string) => void;
  locked: boolean;
}

function Card(props: {
  group: string;
  id: string;
  chosen: string;
  locked: boolean;
  title: string;
  detail: string;
  about: string;
  onChoose: (id: string) => void;
}) {
  const isChosen = props.id === props.chosen;
  return (
    <label
      class={`mp-card${isChosen ? ' mp-card--chosen' : ''}${props.locked && !isChosen ? ' mp-faded' : ''}`}
    >
      <input
        type="radio"
        name={props.group}
        value={props.id}
        checked={isChosen}
        disabled={props.locked}
        onChange={() => props.onChoose(props.id)}
      />
      <span class="mp-card__title">{props.title}</span>
      <span class="mp-card__detail">{props.detail}</span>
      <span class="mp-card__about">{props.about}</span>
    </label>
  );
}

export function ModelPicker({ bot, creatorId, value, onChange, locked }: ModelPickerProps) {
  const lang = useSelect((s) => s.lang);
  const keys = useSelect((s) => s.keys);
  const orvexAi = useSelect((s) => s.orvexAi);
  const orvexModels = useSelect((s) => s.orvexModels);
  const people = useSelect((s) => s.people);
  const me = useSelect((s) => s.me);
  const ownerId = useSelect((s) => s.workspace?.ownerId ?? '');
  const admin = useSelect(isAdmin);
  const facts = pickerFacts(value, keys, orvexAi);
  const [tab, setTab] = useState<PayTab>(() => startTab(facts));
  const providers = keys.filter((k) => k.provider !== 'anthropic' && k.models.length > 0);
  const [provider, setProvider] = useState(
    () => (providers.find((k) => k.provider === facts.provider) ?? providers[0])?.provider ?? '',
  );
  // Made once per key list and provider, so the list keeps its search text between renders.
  const providerModels = providers.find((k) => k.provider === provider) ?? providers[0];
  const providerItems = useMemo(
    () => (providerModels?.models ?? []).map((m) => ({ id: `${provider}/${m}`, name: m })),
    [providerModels, provider],
  );
  const claudeGroup = useId();
  const providerId = useId();
  const tx = (text: Parameters<typeof textIn>[1]) => textIn(lang, text);
  const onTab = tab === 'orvex' && facts.hostedAvailable;

  useEffect(() => {
    if (onTab && orvexAi?.more) void loadHostedModels();
  }, [onTab, orvexAi?.more]);

  const choose = (id: string) => {
    if (!locked && id !== value) onChange(id);
  };
  const switchTab = (to: PayTab) => {
    setTab(to);
    const next = switchTabChoice(to, value, keys, orvexAi);
    if (next) choose(next);
  };
  const warn = warning(value, facts, bot, locked);
  const price = (m: { inEur: number; outEur: number }, l: Lang) => {
    const p = modelPrices(m, l);
    return p ? `${p.input} / ${p.output}` : '';
  };
  const settingsLink = (label: Parameters<typeof textIn>[1], href: string) => (
    <a href={href} onClick={linkClick(href)}>
      {tx(label)}
    </a>
  );

  return (
    <fieldset class="mp" aria-disabled={locked || undefined}>
      <legend class="mp__legend">{tx(t.legend)}</legend>
      <p class="mp__explain">
        {tx(
          explanation({
            bot,
            locked,
            tab,
            hostedAvailable: facts.hostedAvailable,
            creatorId,
            me,
            ownerId,
            people,
          }),
        )}
      </p>
      {warn ? (
        <p class="mp__warn" role="note">
          {tx(warn.text)}
          {warn.kind === 'keyMissing' ? ' ' : null}
          {warn.kind === 'keyMissing' && warn.then.kind === 'useHosted' ? (
            <button
              type="button"
              class="mp__inline"
              onClick={() => {
                const id = warn.then.kind === 'useHosted' ? warn.then.id : value;
                setTab('orvex');
                choose(id);
              }}
            >
              {tx(warn.then.label)}
            </button>
          ) : null}
          {warn.kind === 'keyMissing' && warn.then.kind === 'hint' ? tx(warn.then.text) : null}
          {warn.kind === 'keyMissing' && warn.then.kind === 'link'
            ? settingsLink(warn.then.label, warn.then.href)
            : null}
        </p>
      ) : null}
      {facts.hostedAvailable ? (
        <Segmented<PayTab>
          label={tx(t.howPaid)}
          value={tab}
          onChange={locked ? () => undefined : switchTab}
          options={[
            { value: 'orvex', label: tx(t.tabOrvex) },
            { value: 'key', label: tx(t.tabKey) },
          ]}
        />
      ) : null}
      {onTab ? (
        <div class="mp__tab">
          <div class="mp__cards" role="radiogroup" aria-label={tx(t.claudeViaOrvex)}>
            <span class="mp__group" aria-hidden="true">
              {tx(t.claudeViaOrvex)}
            </span>
            {CLAUDE_MODELS.flatMap((c) => {
              const entry = orvexAi?.claude.find((h) => h.model === c.id);
              if (!entry) return [];
              return [
                <Card
                  key={entry.id}
                  group={claudeGroup}
                  id={entry.id}
                  chosen={value}
                  locked={locked}
                  title={c.name}
                  detail={price(entry, lang)}
                  about={tx(claudeInfo[c.id].about)}
                  onChoose={choose}
                />,
              ];
            })}
          </div>
          <p class="mp__note">{tx(t.priceNote)}</p>
          {orvexAi?.more ? (
            <>
              <h4 class="mp__heading">{tx(t.further)}</h4>
              <ModelList
                items={orvexModels}
                chosen={value}
                label={tx(t.furtherList)}
                locked={locked}
                onChoose={choose}
              />
              <p class="mp__note">{tx(t.webNote)}</p>
            </>
          ) : null}
          {admin ? (
            <p class="mp__note">
              {tx(t.creditBefore)}
              {settingsLink(t.creditLink, '/settings#orvex-ai')}.
            </p>
          ) : null}
        </div>
      ) : (
        <div class="mp__tab">
          <div class="mp__cards" role="radiogroup" aria-label={tx(t.claudeModels)}>
            <span class="mp__group" aria-hidden="true">
              {tx(t.claudeModels)}
            </span>
            {CLAUDE_MODELS.map((c) => (
              <Card
                key={c.id}
                group={claudeGroup}
                id={c.id}
                chosen={value}
                locked={locked}
                title={c.name}
                detail={tx(claudeInfo[c.id].cost)}
                about={tx(claudeInfo[c.id].about)}
                onChoose={choose}
              />
            ))}
          </div>
          {providers.length > 0 ? (
            <>
              <h4 class="mp__heading">{tx(t.otherProviders)}</h4>
              {providers.length > 1 ? (
                <div class="mp__provider">
                  <label for={providerId}>{tx(t.provider)}</label>
                  <Select
                    id={providerId}
                    value={provider}
                    disabled={locked}
                    onChange={(e) => setProvider((e.target as HTMLSelectElement).value)}
                  >
                    {providers.map((k) => (
                      <option key={k.provider} value={k.provider}>
                        {providerName(k.provider, lang)}
                      </option>
                    ))}
                  </Select>
                </div>
              ) : (
                <p class="mp__provider">{providerName(providers[0].provider, lang)}</p>
              )}
              <ModelList
                key={provider}
                items={providerItems}
                chosen={value}
                label={providerName(provider, lang)}
                locked={locked}
                onChoose={choose}
              />
              <p class="mp__note">{tx(t.webNote)}</p>
            </>
          ) : !locked ? (
            <p class="mp__note">
              {tx(t.noProviderBefore)}
              {settingsLink(t.noProviderLink, '/settings#ai-providers')}.
              {facts.hostedAvailable && orvexAi?.more ? (
                <>
                  {' '}
                  {tx(t.findUnderBefore)}
                  <button type="button" class="mp__inline" onClick={() => switchTab('orvex')}>
                    {tx(t.tabOrvex)}
                  </button>
                  .
                </>
              ) : null}
            </p>
          ) : null}
        </div>
      )}
    </fieldset>
  );
}
