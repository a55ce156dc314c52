// The Profile tab: name, job, instructions, model, shape and colour, saved together.
import { useId, useState } from 'preact/hooks';
import { isAdmin, useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { showToast } from '../../../core/toast/toast';
import { Button, Field, TextArea, TextInput } from '../../../core/ui';
import { updateBot } from '../actions';
import { FacePickers } from '../FacePickers';
import { ModelPicker } from '../model/ModelPicker';
import { INSTRUCTIONS_MAX, NAME_MAX, ROLE_MAX, cleanName, mayManage } from '../rules';
import {
  maySave,
  profileChange,
  profileChanged,
  profileFrom,
  profileNameState,
  type ProfileForm,
} from './profile-form';
import type { TabPanelProps } from './tabs';
import { profileTexts as tx } from './texts';

export function ProfileTab({ bot }: TabPanelProps) {
  const t = useTranslate();
  const bots = useSelect((s) => s.bots);
  const me = useSelect((s) => s.me);
  const admin = useSelect(isAdmin);
  const [form, setForm] = useState<ProfileForm>(() => profileFrom(bot));
  const [saving, setSaving] = useState(false);
  const ids = { name: useId(), role: useId(), instructions: useId() };
  const nameState = profileNameState(form, bot, bots);
  const changed = profileChanged(form, bot);

  const save = async (event?: Event) => {
    event?.preventDefault();
    if (!maySave(form, bot, bots, saving)) return;
    setSaving(true);
    const ok = await updateBot(bot.id, profileChange(form, bot));
    setSaving(false);
    if (ok) showToast(tx.saved);
  };

  return (
    <form class="bot-profile" onSubmit={(e) => void save(e)} noValidate>
      <Field
        label={t(tx.name)}
        id={ids.name}
        hint={
          nameState === 'taken' ? (
            <span class="bots-danger">{t(tx.nameTaken)}</span>
          ) : (
            t(tx.nameHint)
          )
        }
      >
        <TextInput
          id={ids.name}
          value={form.name}
          maxLength={NAME_MAX}
          invalid={nameState !== 'ok'}
          onInput={(e) => {
            const input = e.currentTarget;
            const name = cleanName(input.value);
            input.value = name;
            setForm({ ...form, name });
          }}
        />
      </Field>
      <Field label={t(tx.job)} id={ids.role}>
        <TextInput
          id={ids.role}
          value={form.role}
          maxLength={ROLE_MAX}
          placeholder={t(tx.jobPlaceholder)}
          onInput={(e) => setForm({ ...form, role: e.currentTarget.value })}
        />
      </Field>
      <Field
        label={t(tx.instructions)}
        id={ids.instructions}
        hint={t(tx.instructionsHint(bot.name))}
      >
        <TextArea
          id={ids.instructions}
          value={form.instructions}
          maxLength={INSTRUCTIONS_MAX}
          rows={5}
          onInput={(e) => setForm({ ...form, instructions: e.currentTarget.value })}
        />
      </Field>
      <ModelPicker
        bot={bot.name}
        creatorId={bot.createdBy}
        value={form.model}
        locked={!mayManage(bot, me, admin)}
        onChange={(model) => setForm((f) => ({ ...f, model }))}
      />
      <FacePickers face={form} onChange={(face) => setForm((f) => ({ ...f, ...face }))} />
      <div class="bot-profile__actions">
        <Button type="submit" variant="primary" disabled={!maySave(form, bot, bots, saving)}>
          {t(tx.save)}
        </Button>
        <Button
          variant="ghost"
          disabled={!changed || saving}
          onClick={() => setForm(profileFrom(bot))}
        >
          {t(tx.discard)}
        </Button>
      </div>
    </form>
  );
}
