// The new-bot screen at /bots/new: name, job, face, instructions and model, with a preview.
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { navigate } from '../../core/frame/nav';
import type { ScreenProps } from '../../core/registry';
import { get, useSelect } from '../../core/store';
import { useTranslate } from '../../core/text';
import { Button, Field, Page, PageHeader, Section, TextArea, TextInput } from '../../core/ui';
import { createBot } from './actions';
import { AppLink } from './AppLink';
import { FacePickers } from './FacePickers';
import { ModelPicker } from './model/ModelPicker';
import { defaultModel } from './model/model-choice';
import {
  chooseTemplate,
  initialForm,
  nameState,
  roleToSend,
  toSend,
  typeName,
  type NewBotForm,
} from './new-bot-form';
import { INSTRUCTIONS_MAX, NAME_MAX, ROLE_MAX, shortName } from './rules';
import { TEMPLATES } from './templates';
import { newBotTexts as tx } from './texts';
import './bots.css';

export function NewBotScreen(_props: ScreenProps) {
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const bots = useSelect((s) => s.bots);
  const me = useSelect((s) => s.people.find((p) => p.id === s.me)?.name ?? '');
  const [form, setForm] = useState<NewBotForm>(() => {
    const s = get();
    return initialForm(s.lang, defaultModel(s.keys, s.orvexAi));
  });
  const formRef = useRef<HTMLFormElement>(null);
  const ids = { name: useId(), role: useId(), instructions: useId() };
  useEffect(() => formRef.current?.querySelector<HTMLInputElement>('input')?.focus(), []);

  const trimmed = form.name.trim();
  const display = trimmed || t(tx.displayBot);
  const role = roleToSend(form, lang);
  const state = nameState(form, bots);
  const hint = state === 'taken' ? tx.nameTaken : state === 'blank' ? tx.nameBlank : tx.nameHint;

  const submit = async (event?: Event) => {
    event?.preventDefault();
    const marked = { ...form, submitted: true };
    setForm(marked);
    const fields = toSend(marked, get().bots, get().lang);
    if (!fields) return;
    setForm((f) => ({ ...f, busy: true }));
    const chatId = await createBot(fields);
    setForm((f) => ({ ...f, busy: false }));
    if (chatId) navigate(`/chat/${encodeURIComponent(chatId)}`);
  };

  return (
    <Page>
      <PageHeader title={t(tx.title)} subtitle={t(tx.subtitle)} />
      <div class="newbot">
        <form ref={formRef} class="newbot__form" onSubmit={(e) => void submit(e)} noValidate>
          <Field
            label={t(tx.name)}
            id={ids.name}
            hint={<span class={state === 'ok' ? undefined : 'bots-danger'}>{t(hint)}</span>}
          >
            <TextInput
              id={ids.name}
              value={form.name}
              placeholder="Nova"
              maxLength={NAME_MAX}
              invalid={state !== 'ok'}
              aria-describedby={`${ids.name}-hint`}
              onInput={(e) => {
                const input = e.currentTarget;
                const next = typeName(form, input.value);
                // The field shows what the rule kept, also when nothing changed in the state.
                input.value = next.name;
                setForm(next);
              }}
            />
          </Field>
          <div class="m-field">
            <span class="m-field__label">{t(tx.job)}</span>
            <div class="bots-jobs" role="radiogroup" aria-label={t(tx.job)}>
              {TEMPLATES.map((job) => (
                <button
                  type="button"
                  role="radio"
                  aria-checked={form.template === job.id}
                  class={`bots-job${form.template === job.id ? ' bots-job--on' : ''}`}
                  onClick={() => setForm(chooseTemplate(form, job.id, lang))}
                >
                  {t(job.label)}
                </button>
              ))}
            </div>
          </div>
          {form.template === 'own' ? (
            <Field label={t(tx.ownRole)} id={ids.role}>
              <TextInput
                id={ids.role}
                value={form.ownRole}
                maxLength={ROLE_MAX}
                placeholder={t(tx.ownRolePlaceholder)}
                onInput={(e) => setForm({ ...form, ownRole: e.currentTarget.value })}
              />
            </Field>
          ) : null}
          <FacePickers face={form} onChange={(face) => setForm((f) => ({ ...f, ...face }))} />
          <Field label={t(tx.instructions)} id={ids.instructions} hint={t(tx.instructionsHint)}>
            <TextArea
              id={ids.instructions}
              value={form.instructions}
              maxLength={INSTRUCTIONS_MAX}
              rows={4}
              onInput={(e) => setForm({ ...form, instructions: e.currentTarget.value })}
            />
          </Field>
          <ModelPicker
            bot={trimmed || t(tx.pickerBot)}
            creatorId={get().me}
            value={form.model}
            locked={false}
            onChange={(model) => setForm((f) => ({ ...f, model }))}
          />
          <div class="newbot__actions">
            <Button type="submit" variant="primary" disabled={form.busy}>
              {t(form.busy ? tx.creating(display) : tx.create(display))}
            </Button>
            <AppLink href="/bots" class="bots-link-btn m-btn m-btn--ghost m-btn--md">
              {t(tx.cancel)}
            </AppLink>
          </div>
        </form>
        <aside
          class="newbot__preview"
          aria-label={t(tx.preview)}
          style={{ '--bot-tint': form.color }}
        >
          <Section title={t(tx.preview)}>
            <div class="newbot__face">
              <BotAvatar
                bot={{ name: display, shape: form.shape, color: form.color, status: 'working' }}
                size={120}
                rings
              />
              <div class="newbot__name">{display}</div>
              {role ? <div class="newbot__role">{role}</div> : null}
            </div>
            <div class="newbot__chat">
              <div class="newbot__chat-label">{t(tx.inChat)}</div>
              <p class="newbot__greeting">{t(tx.greeting(shortName(me), display))}</p>
            </div>
          </Section>
        </aside>
      </div>
    </Page>
  );
}
