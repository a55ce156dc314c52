// "Weitere Anbieter": keys of the other providers (OpenAI, Gemini, …, an own server).
import { useId, useState } from 'preact/hooks';
import { Button, ConfirmDialog, Select, TextInput } from '../../../../core/ui';
import { useSelect } from '../../../../core/store/use-select';
import { isAdmin } from '../../../../core/store/selectors';
import type { ModelKey } from '../../../../core/store/types';
import { textIn, type Bilingual } from '../../../../core/text/bilingual';
import { showToast } from '../../../../core/toast/toast';
import { KEY_PROVIDERS, providerName, readModelId } from '../../../bots';
import { removeKey, saveKey } from './actions';
import { AiPart, StoredDot } from './AiPart';
import { keyErrorCode, keyErrorText } from './key-errors';
import { KEY_HINTS } from './model-labels';
import { countText } from './numbers';
import { aiTexts } from './texts';

export function ProvidersSection() {
  const lang = useSelect((s) => s.lang);
  const admin = useSelect(isAdmin);
  const keys = useSelect((s) => s.keys);
  const bots = useSelect((s) => s.bots);
  const [removing, setRemoving] = useState<string | null>(null);
  const t = (text: Bilingual) => textIn(lang, text);
  const others = keys.filter((k) => k.provider !== 'anthropic');
  const missing = KEY_PROVIDERS.filter((p) => !keys.some((k) => k.provider === p.id));
  const botsOn = (provider: string) =>
    bots.filter((b) => readModelId(b.model.name).provider === provider).length;
  const remove = async (provider: string) => {
    const name = providerName(provider, lang);
    try {
      await removeKey(provider);
      showToast(aiTexts.providerRemoved(name));
    } catch {
      showToast(aiTexts.removeFailed);
    }
  };
  return (
    <AiPart id="ai-providers" title={t(aiTexts.providersTitle)}>
      <p class="ai-text">{t(aiTexts.providersText)}</p>
      {others.length > 0 ? (
        <ul class="ai-keys">
          {others.map((key) => (
            <StoredKey
              key={key.provider}
              stored={key}
              admin={admin}
              onRemove={() => setRemoving(key.provider)}
            />
          ))}
        </ul>
      ) : null}
      {!admin ? (
        <p class="ai-muted">{t(aiTexts.readOnlyKeys)}</p>
      ) : missing.length > 0 ? (
        <ProviderForm missing={missing.map((p) => p.id)} />
      ) : null}
      <ConfirmDialog
        open={removing !== null}
        title={t(aiTexts.providerRemoveTitle(providerName(removing ?? '', lang)))}
        body={t(aiTexts.providerRemoveBody(removing ? botsOn(removing) : 0))}
        confirmLabel={t(aiTexts.remove)}
        onConfirm={() => removing && void remove(removing)}
        onClose={() => setRemoving(null)}
      />
    </AiPart>
  );
}

function StoredKey(props: { stored: ModelKey; admin: boolean; onRemove: () => void }) {
  const lang = useSelect((s) => s.lang);
  const { stored, admin, onRemove } = props;
  const line = textIn(lang, aiTexts.providerKeyLine(stored.last4, countText(stored.models.length)));
  return (
    <li class="ai-key">
      <StoredDot />
      <span class="ai-key__name">{providerName(stored.provider, lang)}</span>
      <span class="ai-key__text">{stored.baseUrl ? `${line} · ${stored.baseUrl}` : line}</span>
      {admin ? (
        <Button size="sm" variant="ghost" onClick={onRemove}>
          {textIn(lang, aiTexts.remove)}
        </Button>
      ) : null}
    </li>
  );
}

function ProviderForm({ missing }: { missing: readonly string[] }) {
  const lang = useSelect((s) => s.lang);
  const [chosen, setChosen] = useState(missing[0]);
  const [address, setAddress] = useState('');
  const [value, setValue] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const id = useId();
  const t = (text: Bilingual) => textIn(lang, text);
  // When the chosen provider got its key, the first remaining one is chosen.
  const provider = missing.includes(chosen) ? chosen : missing[0];
  const custom = provider === 'custom';
  const name = providerName(provider, lang);
  const key = value.trim();
  const baseUrl = address.trim();
  const ready = !!key && (!custom || !!baseUrl) && !saving;
  const code = error === null ? null : keyErrorCode(error, 'other');
  const submit = async (event: Event) => {
    event.preventDefault();
    if (!ready) return;
    setError(null);
    setSaving(true);
    try {
      const answer = await saveKey(provider, key, custom ? baseUrl : undefined);
      setValue('');
      setAddress('');
      showToast(
        aiTexts.providerSaved(providerName(provider, lang), countText(answer.models.length)),
      );
    } catch (failure) {
      setError(failure);
    } finally {
      setSaving(false);
    }
  };
  return (
    <form class="ai-form" onSubmit={submit}>
      <label class="ai-form__label" for={`${id}-provider`}>
        {t(aiTexts.provider)}
      </label>
      <Select
        id={`${id}-provider`}
        value={provider}
        onChange={(e) => {
          setChosen((e.currentTarget as HTMLSelectElement).value);
          setError(null);
        }}
      >
        {missing.map((p) => (
          <option key={p} value={p}>
            {providerName(p, lang)}
          </option>
        ))}
      </Select>
      {custom ? (
        <>
          <label class="ai-form__label" for={`${id}-address`}>
            {t(aiTexts.serverAddress)}
          </label>
          <TextInput
            id={`${id}-address`}
            type="url"
            autocomplete="off"
            spellcheck={false}
            placeholder={aiTexts.serverPlaceholder}
            value={address}
            invalid={code === 'invalid_base_url'}
            aria-describedby={code === 'invalid_base_url' ? `${id}-error` : undefined}
            onInput={(e) => setAddress((e.currentTarget as HTMLInputElement).value)}
          />
        </>
      ) : null}
      <label class="ai-form__label" for={`${id}-key`}>
        {t(aiTexts.keyFor(name))}
      </label>
      <div class="ai-form__line">
        <TextInput
          id={`${id}-key`}
          type="password"
          autocomplete="off"
          spellcheck={false}
          autoCorrect="off"
          autoCapitalize="off"
          placeholder={KEY_HINTS[provider] ?? t(aiTexts.apiKey)}
          value={value}
          invalid={code !== null && code !== 'invalid_base_url'}
          aria-describedby={
            code !== null && code !== 'invalid_base_url' ? `${id}-error` : undefined
          }
          onInput={(e) => setValue((e.currentTarget as HTMLInputElement).value)}
        />
        <Button type="submit" variant="primary" disabled={!ready}>
          {t(saving ? aiTexts.checking : aiTexts.checkAndSave)}
        </Button>
      </div>
      {error !== null ? (
        <p class="ai-error" id={`${id}-error`} role="alert">
          {t(keyErrorText(error, 'other'))}
        </p>
      ) : null}
      {custom ? <p class="ai-muted">{t(aiTexts.customNote)}</p> : null}
    </form>
  );
}
