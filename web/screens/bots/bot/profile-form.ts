// The Profile form as plain values: filled from the bot, when it counts as changed, and
// the change that Save sends.
import type { Bot } from '../../../core/store/types';
import type { BotChange } from '../actions';
import { nameTaken } from '../rules';

export interface ProfileForm {
  readonly name: string;
  readonly role: string;
  readonly instructions: string;
  readonly shape: string;
  readonly color: string;
  readonly model: string;
}

export function profileFrom(bot: Bot): ProfileForm {
  return {
    name: bot.name,
    role: bot.role.de,
    instructions: bot.instructions.de,
    shape: bot.shape,
    color: bot.color,
    model: bot.model.name,
  };
}

export function profileChanged(form: ProfileForm, bot: Bot): boolean {
  return (
    form.name.trim() !== bot.name ||
    form.role.trim() !== bot.role.de ||
    form.instructions.trim() !== bot.instructions.de ||
    form.shape !== bot.shape ||
    form.color !== bot.color ||
    form.model !== bot.model.name
  );
}

export function profileNameState(form: ProfileForm, bot: Bot, bots: readonly Bot[]) {
  if (!form.name.trim()) return 'blank' as const;
  return nameTaken(form.name, bots, bot.id) ? ('taken' as const) : ('ok' as const);
}

export function maySave(form: ProfileForm, bot: Bot, bots: readonly Bot[], saving: boolean) {
  return !saving && profileChanged(form, bot) && profileNameState(form, bot, bots) === 'ok';
}

/** What Save sends: the texts trimmed, the model only when it was changed. */
export function profileChange(form: ProfileForm, bot: Bot): BotChange {
  const change: BotChange = {
    name: form.name.trim(),
    role: form.role.trim(),
    instructions: form.instructions.trim(),
    shape: form.shape,
    color: form.color,
  };
  if (form.model !== bot.model.name) change.model = form.model;
  return change;
}
