// "Claude-Schlüssel": the workspace's Anthropic key, its state and the form to store one.
import { useId, useState } from 'preact/hooks';
import { Button, ConfirmDialog, TextInput } from '../../../../core/ui';
import { useSelect } from '../../../../core/store/use-select';
import { isAdmin } from '../../../../core/store/selectors';
import { textIn, type Bilingual } from '../../../../core/text/bilingual';
import { showToast } from '../../../../core/toast/toast';
import { removeKey, saveKey } from './actions';
import { AiPart, StoredDot } from './AiPart';
import { keyErrorText } from './key-errors';
import { aiTexts } from './texts';

export function ClaudeKeySection() {
  const lang = useSelect((s) => s.lang);
  const admin = useSelect(isAdmin);
  const stored = useSelect((s) => s.keys.find((k) => k.provider === 'anthropic'));
  const [asking, setAsking] = useState(false);
  const t = (text: Bilingual) => textIn(lang, text);
  const remove = async () => {
    try {
      await removeKey('anthropic');
      showToast(aiTexts.claudeRemoved);
    } catch {
      showToast(aiTexts.removeFailed);
    }
  };
  return (
    <AiPart id="ai" title={t(aiTexts.claudeTitle)}>
      <p class="ai-text">{t(aiTexts.claudeText)}</p>
      {stored ? (
        <div class="ai-key">
          <StoredDot />
          <span class="ai-key__text">{t(aiTexts.claudeStored(stored.last4))}</span>
          {admin ? (
            <Button size="sm" variant="ghost" onClick={() => setAsking(true)}>
              {t(aiTexts.remove)}
            </Button>
          ) : null}
        </div>
      ) : null}
      {admin ? (
        <ClaudeKeyForm stored={!!stored} />
      ) : (
        <p class="ai-muted">{t(aiTexts.readOnlyKeys)}</p>
      )}
      <ConfirmDialog
        open={asking}
        title={t(aiTexts.claudeRemoveTitle)}
        body={t(aiTexts.claudeRemoveBody)}
        confirmLabel={t(aiTexts.remove)}
        onConfirm={() => void remove()}
        onClose={() => setAsking(false)}
      />
    </AiPart>
  );
}

function ClaudeKeyForm({ stored }: { stored: boolean }) {
  const lang = useSelect((s) => s.lang);
  const [value, setValue] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<Bilingual | null>(null);
  const id = useId();
  const t = (text: Bilingual) => textIn(lang, text);
  const key = value.trim();
  const submit = async (event: Event) => {
    event.preventDefault();
    if (!key || saving) return;
    setError(null);
    setSaving(true);
    try {
      await saveKey('anthropic', key);
      setValue('');
      showToast(aiTexts.claudeSaved);
    } catch (failure) {
      setError(keyErrorText(failure, 'claude'));
    } finally {
      setSaving(false);
    }
  };
  return (
    <form class="ai-form" onSubmit={submit}>
      <label class="ai-form__label" for={id}>
        {t(aiTexts.claudeField)}
      </label>
      <div class="ai-form__line">
        <TextInput
          id={id}
          type="password"
          autocomplete="off"
          spellcheck={false}
          autoCorrect="off"
          autoCapitalize="off"
          placeholder={t(stored ? aiTexts.claudeNewKey : aiTexts.claudePlaceholder)}
          value={value}
          invalid={!!error}
          aria-describedby={error ? `${id}-error` : undefined}
          onInput={(e) => setValue((e.currentTarget as HTMLInputElement).value)}
        />
        <Button type="submit" variant="primary" disabled={!key || saving}>
          {t(saving ? aiTexts.checking : stored ? aiTexts.replace : aiTexts.save)}
        </Button>
      </div>
      {error ? (
        <p class="ai-error" id={`${id}-error`} role="alert">
          {t(error)}
        </p>
      ) : null}
    </form>
  );
}
