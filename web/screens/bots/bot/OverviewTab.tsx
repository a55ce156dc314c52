// The Overview tab: what the bot can do, what it did lately and its routines.
import { isAdmin, routinesOfBot, useSelect } from '../../../core/store';
import type { Message } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, Section, Switch } from '../../../core/ui';
import { updateBot } from '../actions';
import { AppLink } from '../AppLink';
import { scheduleText } from '../routines/schedule-texts';
import { FollowupsList } from '../facet-tabs';
import { computerOf, mayManage } from '../rules';
import { alwaysOnBody, computerAbility, phoneAbility, thinking, type Ability } from './abilities';
import type { TabPanelProps } from './tabs';
import { overviewTexts as tx } from './texts';

const RECENT_KINDS = new Set(['text', 'approval', 'call']);
const RECENT_COUNT = 5;

function AbilityItem({ item, goTo }: { item: Ability; goTo: TabPanelProps['goTo'] }) {
  const t = useTranslate();
  const { action } = item;
  return (
    <li class="bot-ability">
      <div class="bot-ability__text">
        <div class="bot-ability__title">{t(item.title)}</div>
        <div class="bot-ability__body">{t(item.body)}</div>
      </div>
      {action.kind === 'tab' ? (
        <Button size="sm" variant="outline" onClick={() => goTo(action.tab)}>
          {t(action.label)}
        </Button>
      ) : (
        <AppLink href={action.href} class="bots-link-btn m-btn m-btn--outline m-btn--sm">
          {t(action.label)}
        </AppLink>
      )}
    </li>
  );
}

function recentLine(m: Message): { text: string | { de: string; en: string } } {
  if (m.kind === 'approval') return { text: m.title };
  if (m.kind === 'call') return { text: tx.call };
  if (m.kind === 'text') return { text: m.text };
  return { text: '' };
}

export function OverviewTab({ bot, goTo }: TabPanelProps) {
  const t = useTranslate();
  const keys = useSelect((s) => s.keys);
  const orvexAi = useSelect((s) => s.orvexAi);
  const computers = useSelect((s) => s.computers);
  const messages = useSelect((s) => s.messages);
  const chats = useSelect((s) => s.chats);
  const routines = useSelect((s) => routinesOfBot(s, bot.id));
  const me = useSelect((s) => s.me);
  const admin = useSelect(isAdmin);
  const manage = mayManage(bot, me, admin);
  const computer = computerOf(bot, computers);

  const recent: Message[] = [];
  const all = messages.toArray();
  for (let i = all.length - 1; i >= 0 && recent.length < RECENT_COUNT; i--) {
    const m = all[i];
    if (m.author === bot.id && RECENT_KINDS.has(m.kind)) recent.push(m);
  }

  return (
    <div class="bot-overview">
      <Section title={t(tx.canDo)}>
        <ul class="bot-abilities">
          <AbilityItem item={thinking(bot.model.name, keys, orvexAi)} goTo={goTo} />
          <AbilityItem item={computerAbility(bot, computer)} goTo={goTo} />
          <AbilityItem item={phoneAbility(bot)} goTo={goTo} />
          <li class="bot-ability">
            <div class="bot-ability__text">
              <div class="bot-ability__title">{t(tx.alwaysOn)}</div>
              <div class="bot-ability__body">{t(alwaysOnBody(bot.alwaysOn, manage))}</div>
            </div>
            <Switch
              checked={bot.alwaysOn}
              label={t(tx.alwaysOn)}
              disabled={!manage}
              onChange={(on) => void updateBot(bot.id, { alwaysOn: on })}
            />
          </li>
        </ul>
      </Section>
      <div class="bot-overview__columns">
        <Section title={t(tx.recently)}>
          {recent.length === 0 ? (
            <p class="bots-faint">{t(tx.nothingYet)}</p>
          ) : (
            <ul class="bot-recent">
              {recent.map((m) => {
                const chat = chats.find((c) => c.id === m.chatId);
                const href = `/chat/${encodeURIComponent(m.chatId)}`;
                return (
                  <li key={m.id}>
                    <AppLink href={href} class="bot-recent__item">
                      <span class="bot-recent__time">{m.at}</span>
                      <span class="bot-recent__text">{t(recentLine(m).text)}</span>
                      <span class="bot-recent__chat">{t(chat?.title)}</span>
                    </AppLink>
                  </li>
                );
              })}
            </ul>
          )}
        </Section>
        <Section
          title={t(tx.routines)}
          aside={
            <AppLink href={`/routines?bot=${encodeURIComponent(bot.id)}`}>
              {t(tx.newRoutine)}
            </AppLink>
          }
        >
          {routines.length === 0 ? (
            <p class="bots-faint">{t(tx.noRoutines)}</p>
          ) : (
            <ul class="bot-routines">
              {routines.map((r) => (
                <li key={r.id}>
                  <span class={r.enabled ? 'bot-routine__title' : 'bot-routine__title bots-faint'}>
                    {t(r.title)}
                  </span>
                  <span class="bot-routine__when">
                    {t(r.enabled ? scheduleText(r) : tx.paused)}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </Section>
        <FollowupsList botId={bot.id} />
      </div>
    </div>
  );
}
