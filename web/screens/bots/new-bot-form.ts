// The new-bot form as plain values: its start, what choosing a job does, and what is sent.
import type { Lang } from '../../core/text/bilingual';
import { cleanName, nameTaken } from './rules';
import { templateById, type TemplateId } from './templates';
import type { Bot } from '../../core/store/types';
import type { NewBot } from './actions';

export interface NewBotForm {
  readonly template: TemplateId;
  readonly name: string;
  readonly ownRole: string;
  readonly shape: string;
  readonly color: string;
  readonly instructions: string;
  readonly model: string;
  readonly submitted: boolean;
  readonly busy: boolean;
}

export function initialForm(lang: Lang, model: string): NewBotForm {
  const t = templateById('dev');
  return {
    template: t.id,
    name: '',
    ownRole: '',
    shape: t.shape,
    color: t.color,
    instructions: t.instructions[lang],
    model,
    submitted: false,
    busy: false,
  };
}

/** A job sets shape, colour and instructions, replacing what was typed. */
export function chooseTemplate(form: NewBotForm, id: TemplateId, lang: Lang): NewBotForm {
  const t = templateById(id);
  return {
    ...form,
    template: id,
    shape: t.shape,
    color: t.color,
    instructions: t.instructions[lang],
  };
}

export function typeName(form: NewBotForm, input: string): NewBotForm {
  return { ...form, name: cleanName(input) };
}

export function roleToSend(form: NewBotForm, lang: Lang): string {
  return form.template === 'own' ? form.ownRole.trim() : templateById(form.template).label[lang];
}

export type NameState = 'blank' | 'taken' | 'ok';

/** Taken shows at once; blank only once the form was submitted. */
export function nameState(form: NewBotForm, bots: readonly Bot[]): NameState {
  if (nameTaken(form.name, bots)) return 'taken';
  if (form.submitted && !form.name.trim()) return 'blank';
  return 'ok';
}

/** The values to create the bot with, or null when the form may not be sent now. */
export function toSend(form: NewBotForm, bots: readonly Bot[], lang: Lang): NewBot | null {
  const name = form.name.trim();
  if (!name || nameTaken(name, bots) || form.busy) return null;
  return {
    name,
    shape: form.shape,
    color: form.color,
    role: roleToSend(form, lang),
    instructions: form.instructions.trim(),
    model: form.model,
  };
}
