// The Computer tab: which computer the bot works on, whether it asks before commands, and
// which vault entries it may use.
import { useId } from 'preact/hooks';
import { isAdmin, useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { EmptyState, Field, Pill, Section, Select, Switch } from '../../../core/ui';
import { updateBot } from '../actions';
import { AppLink } from '../AppLink';
import { computerOf, mayChooseComputer, mayRelease, personShortName } from '../rules';
import type { TabPanelProps } from './tabs';
import { computerTexts as tx } from './texts';
import { ComputerLiveView } from '../../computers';

const NONE = '';

export function ComputerTab({ bot }: TabPanelProps) {
  const t = useTranslate();
  const computers = useSelect((s) => s.computers);
  const people = useSelect((s) => s.people);
  const vault = useSelect((s) => s.vault);
  const me = useSelect((s) => s.me);
  const admin = useSelect(isAdmin);
  const selectId = useId();

  if (computers.length === 0) {
    return (
      <EmptyState
        title={t(tx.noneTitle)}
        body={t(tx.noneBody)}
        action={
          <AppLink href="/computers" class="bots-link-btn m-btn m-btn--primary m-btn--md">
            {t(tx.connect)}
          </AppLink>
        }
      />
    );
  }

  const computer = computerOf(bot, computers);
  const release = mayRelease(bot, computers, me, admin);
  const switchLocked = bot.askCommands && !release;
  const explain = !bot.askCommands ? tx.askOff : bot.askWrites ? tx.askBoth : tx.askCommandsOnly;
  const entries = vault.filter((v) => v.botIds.includes(bot.id));

  return (
    <div class="bot-computer">
      <Section title={t(tx.worksOn)}>
        <Field label={t(tx.worksOn)} id={selectId} hint={t(tx.worksOnHint)}>
          <Select
            id={selectId}
            value={computer?.id ?? NONE}
            onChange={(e) => {
              const id = e.currentTarget.value;
              void updateBot(bot.id, { computerId: id === NONE ? null : id });
            }}
          >
            <option value={NONE}>{t(tx.none)}</option>
            {computers.map((c) => {
              const blocked = c.id !== bot.computerId && !mayChooseComputer(c, me, admin);
              const connector = personShortName(people, c.createdBy);
              return (
                <option key={c.id} value={c.id} disabled={blocked}>
                  {c.name}
                  {c.status === 'offline' ? ' (offline)' : ''}
                  {blocked && connector ? t(tx.of(connector)) : ''}
                </option>
              );
            })}
          </Select>
        </Field>
      </Section>
      {computer ? (
        <>
          <div class="bot-ask">
            <div class="bot-ask__text">
              <div class="bot-ask__title">{t(tx.askEvery)}</div>
              <div class="bot-ask__body">
                {t(explain)}
                {switchLocked ? ` ${t(tx.onlyOwner)}` : ''}
              </div>
            </div>
            <div class="bot-ask__control">
              <Switch
                checked={bot.askCommands}
                label={t(tx.askEvery)}
                disabled={switchLocked}
                onChange={(on) => void updateBot(bot.id, { askCommands: on })}
              />
            </div>
          </div>
          <ComputerLiveView computerId={computer.id} height={280} />
          <Section
            title={t(tx.fromVault)}
            aside={<AppLink href="/vault">{t(tx.chooseInVault)}</AppLink>}
          >
            {entries.length === 0 ? (
              <p class="bots-faint">{t(tx.noCredentials(bot.name))}</p>
            ) : (
              <div class="bot-chips">
                {entries.map((v) => (
                  <Pill key={v.id}>{v.name}</Pill>
                ))}
              </div>
            )}
          </Section>
        </>
      ) : null}
    </div>
  );
}
