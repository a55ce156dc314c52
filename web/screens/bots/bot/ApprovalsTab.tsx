// The Approvals tab: the switches Murra enforces, and the workspace's own rules for the bot.
import type { ComponentChildren } from 'preact';
import { useId, useState } from 'preact/hooks';
import { isAdmin, useSelect } from '../../../core/store';
import type { Bilingual } from '../../../core/text/bilingual';
import { useTranslate } from '../../../core/text';
import { Button, CloseIcon, IconButton, Pill, Section, Switch, TextInput } from '../../../core/ui';
import { updateBot } from '../actions';
import { RULE_MAX, RULES_MAX, addRule, computerOf, mayRelease, personShortName } from '../rules';
import type { TabPanelProps } from './tabs';
import { asksTexts as tx } from './texts';

function Row(props: { title: Bilingual; body: Bilingual; control: ComponentChildren }) {
  const t = useTranslate();
  return (
    <li class="bot-ask">
      <div class="bot-ask__text">
        <div class="bot-ask__title">{t(props.title)}</div>
        <div class="bot-ask__body">{t(props.body)}</div>
      </div>
      <div class="bot-ask__control">{props.control}</div>
    </li>
  );
}

const after = (a: Bilingual, b: Bilingual): Bilingual => ({
  de: `${a.de} ${b.de}`,
  en: `${a.en} ${b.en}`,
});

export function ApprovalsTab({ bot }: TabPanelProps) {
  const t = useTranslate();
  const computers = useSelect((s) => s.computers);
  const people = useSelect((s) => s.people);
  const me = useSelect((s) => s.me);
  const admin = useSelect(isAdmin);
  const [input, setInput] = useState('');
  const ruleId = useId();
  const computer = computerOf(bot, computers);
  const release = mayRelease(bot, computers, me, admin);
  const connector = computer ? personShortName(people, computer.createdBy) : undefined;
  const lockNote = connector
    ? tx.onlyConnector(connector)
    : {
        de: tx.onlyConnector(tx.computerOwner.de).de,
        en: tx.onlyConnector(tx.computerOwner.en).en,
      };
  const locked = (on: boolean) => on && !release;
  const withLock = (body: Bilingual, on: boolean) => (locked(on) ? after(body, lockNote) : body);

  const submitRule = (event: Event) => {
    event.preventDefault();
    const result = addRule(bot.alwaysAsk, input);
    if (result.kind === 'ignore') return;
    setInput('');
    if (result.kind === 'send') void updateBot(bot.id, { alwaysAsk: result.rules });
  };

  return (
    <div class="bot-asks">
      <Section title={t(tx.asksFirst(bot.name))}>
        <p class="bots-note">{t(tx.enforced)}</p>
        <ul class="bot-ask-list">
          <Row
            title={tx.commands}
            body={withLock(
              computer ? tx.commandsBody(computer.name) : tx.noComputerYet,
              bot.askCommands,
            )}
            control={
              <Switch
                checked={bot.askCommands}
                label={t(tx.commands)}
                disabled={locked(bot.askCommands)}
                onChange={(on) => void updateBot(bot.id, { askCommands: on })}
              />
            }
          />
          <Row
            title={tx.writes}
            body={withLock(computer ? tx.writesBody : tx.noComputerYet, bot.askWrites)}
            control={
              <Switch
                checked={bot.askWrites}
                label={t(tx.writes)}
                disabled={locked(bot.askWrites)}
                onChange={(on) => void updateBot(bot.id, { askWrites: on })}
              />
            }
          />
          <Row
            title={tx.memory}
            body={tx.memoryBody}
            control={
              <Switch
                checked={bot.askMemory}
                label={t(tx.memory)}
                onChange={(on) => void updateBot(bot.id, { askMemory: on })}
              />
            }
          />
          <Row title={tx.calling} body={tx.callingBody} control={<Pill>{t(tx.always)}</Pill>} />
          <Row title={tx.orvex} body={tx.orvexBody} control={<Pill>{t(tx.always)}</Pill>} />
        </ul>
      </Section>
      <Section title={t(tx.yourRules)}>
        <p class="bots-note">{t(tx.rulesNote(bot.name))}</p>
        <ul class="bot-rules">
          {bot.alwaysAsk.map((rule) => (
            <li key={rule} class="bot-rule">
              <span>{t(tx.rule(rule))}</span>
              <IconButton
                label={t(tx.removeRule(rule))}
                onClick={() =>
                  void updateBot(bot.id, { alwaysAsk: bot.alwaysAsk.filter((r) => r !== rule) })
                }
              >
                <CloseIcon size={14} />
              </IconButton>
            </li>
          ))}
        </ul>
        {bot.alwaysAsk.length < RULES_MAX ? (
          <form class="bot-rule-form" onSubmit={submitRule}>
            <label class="bot-rule-form__prefix" for={ruleId}>
              {t(tx.asksBefore)}
            </label>
            <TextInput
              id={ruleId}
              value={input}
              maxLength={RULE_MAX}
              placeholder={t(tx.rulePlaceholder)}
              aria-label={t(tx.newRule)}
              onInput={(e) => setInput(e.currentTarget.value)}
            />
            <Button type="submit" variant="outline" disabled={input.trim().length < 2}>
              {t(tx.addRule)}
            </Button>
          </form>
        ) : (
          <p class="bots-note">{t(tx.rulesFull)}</p>
        )}
      </Section>
    </div>
  );
}
