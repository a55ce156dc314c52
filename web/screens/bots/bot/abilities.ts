// The "what the bot can do" items of the Overview tab whose texts depend on facts elsewhere:
// the model's provider, the workspace's keys and whether hosted models are offered.
import type { Bot, Computer, ModelKey, OrvexAi } from '../../../core/store/types';
import type { Bilingual } from '../../../core/text/bilingual';
import { modelDisplayName, providerName, readModelId } from '../model-names';
import { overviewTexts as t } from './texts';

export type AbilityAction =
  | { kind: 'tab'; tab: 'profile' | 'computer' | 'phone'; label: Bilingual }
  | { kind: 'link'; href: string; label: Bilingual };

export interface Ability {
  title: Bilingual;
  body: Bilingual;
  action: AbilityAction;
}

const both = (f: (lang: 'de' | 'en') => string): Bilingual => ({ de: f('de'), en: f('en') });

function join(a: Bilingual, b: Bilingual): Bilingual {
  return { de: `${a.de} · ${b.de}`, en: `${a.en} · ${b.en}` };
}

export function thinking(
  model: string,
  keys: readonly ModelKey[],
  orvexAi: OrvexAi | null,
): Ability {
  const provider = readModelId(model).provider;
  const hosted = provider === 'orvex';
  const searches = provider === 'anthropic' || model.startsWith('orvex/claude-');
  const hostedAvailable = orvexAi?.available === true;
  const usable = hosted ? hostedAvailable : keys.some((k) => k.provider === provider);
  const title = searches ? t.thinkSearch : t.thinkRead;
  let body: Bilingual;
  if (usable) {
    body = hosted
      ? both((l) => t.withHosted(modelDisplayName(model, l))[l])
      : both((l) => t.withKey(modelDisplayName(model, l))[l]);
  } else if (hosted) body = t.hostedOff;
  else if (hostedAvailable) body = t.keyOrHosted;
  else if (searches) body = t.needsClaude;
  else body = both((l) => t.needsKey(providerName(provider, l))[l]);
  const action: AbilityAction =
    usable || hosted || hostedAvailable
      ? { kind: 'tab', tab: 'profile', label: t.changeModel }
      : {
          kind: 'link',
          href: searches ? '/settings#ai' : '/settings#ai-providers',
          label: t.setUp,
        };
  return { title, body, action };
}

export function computerAbility(bot: Bot, computer: Computer | undefined): Ability {
  if (!computer) {
    return {
      title: t.noComputer,
      body: t.computerNone,
      action: { kind: 'tab', tab: 'computer', label: t.assign },
    };
  }
  return {
    title: t.worksOn(computer.name),
    body: join(
      computer.status === 'online' ? t.connected : t.offline,
      bot.askCommands ? t.asksCommands : t.runsCommands,
    ),
    action: { kind: 'tab', tab: 'computer', label: t.change },
  };
}

export function phoneAbility(bot: Bot): Ability {
  if (!bot.phone) {
    return {
      title: t.noNumber,
      body: t.phoneNone,
      action: { kind: 'tab', tab: 'phone', label: t.setUp },
    };
  }
  return {
    title: { de: bot.phone.number, en: bot.phone.number },
    body: bot.phone.inbound ? t.callsInbound : t.callsApproval,
    action: { kind: 'tab', tab: 'phone', label: t.change },
  };
}

/** The always-on body; people who may not switch it learn who can. */
export function alwaysOnBody(on: boolean, manage: boolean): Bilingual {
  const body = on ? t.alwaysOnOn : t.alwaysOnOff;
  if (manage) return body;
  return { de: `${body.de} ${t.alwaysOnWho.de}`, en: `${body.en} ${t.alwaysOnWho.en}` };
}
