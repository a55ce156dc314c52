// The model always-on bots check with. Shown only when the selection has at least one group.
import { useId, useState } from 'preact/hooks';
import { useSelect } from '../../../../core/store/use-select';
import type { State } from '../../../../core/store/types';
import { textIn, type Lang } from '../../../../core/text/bilingual';
import { showToast } from '../../../../core/toast/toast';
import { CLAUDE_MODELS, modelDisplayName, providerName } from '../../../bots';
import { updateWorkspace } from '../../update-workspace';
import { aiTexts } from './texts';

export interface WakeGroup {
  label: string;
  options: { value: string; label: string }[];
}

/** The option groups of the choice, in order: Claude, hosted Claude, then each other key. */
export function wakeGroups(state: Pick<State, 'keys' | 'orvexAi'>, lang: Lang): WakeGroup[] {
  const groups: WakeGroup[] = [];
  if (state.keys.some((k) => k.provider === 'anthropic')) {
    groups.push({
      label: 'Claude',
      options: CLAUDE_MODELS.map((m) => ({ value: m.id, label: modelDisplayName(m.id, lang) })),
    });
  }
  const hosted = state.orvexAi?.claude ?? [];
  if (hosted.length > 0) {
    groups.push({
      label: providerName('orvex', lang),
      options: hosted.map((m) => ({ value: m.id, label: modelDisplayName(m.model, lang) })),
    });
  }
  for (const key of state.keys) {
    if (key.provider === 'anthropic' || key.models.length === 0) continue;
    groups.push({
      label: providerName(key.provider, lang),
      options: key.models.map((model) => ({ value: `${key.provider}/${model}`, label: model })),
    });
  }
  return groups;
}

export function WakeModelChoice() {
  const lang = useSelect((s) => s.lang);
  const keys = useSelect((s) => s.keys);
  const orvexAi = useSelect((s) => s.orvexAi);
  const wakeModel = useSelect((s) => s.workspace?.wakeModel ?? null);
  const [saving, setSaving] = useState(false);
  const id = useId();
  const groups = wakeGroups({ keys, orvexAi }, lang);
  if (groups.length === 0) return null;
  const choose = async (value: string) => {
    setSaving(true);
    const ok = await updateWorkspace({ wakeModel: value === '' ? null : value });
    setSaving(false);
    if (ok) showToast(aiTexts.wakeSaved);
  };
  return (
    <div class="ai-form">
      <label class="ai-form__label" for={id}>
        {textIn(lang, aiTexts.wakeLabel)}
      </label>
      <p class="ai-muted" id={`${id}-hint`}>
        {textIn(lang, aiTexts.wakeHint)}
      </p>
      <select
        id={id}
        class="m-input m-select"
        value={wakeModel ?? ''}
        disabled={saving}
        aria-describedby={`${id}-hint`}
        onChange={(e) => void choose((e.currentTarget as HTMLSelectElement).value)}
      >
        <option value="">{textIn(lang, aiTexts.wakeAutomatic)}</option>
        {groups.map((group) => (
          <optgroup key={group.label} label={group.label}>
            {group.options.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
    </div>
  );
}
