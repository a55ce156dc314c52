// The bots screen at /bots: every bot of the workspace as a card, then a detail table.
import { BotAvatar } from '../../core/avatars';
import type { ScreenProps } from '../../core/registry';
import { pendingApprovals, useSelect } from '../../core/store';
import type { Bot, Computer } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import {
  EmptyState,
  Page,
  PageHeader,
  Section,
  WindowedList,
  WindowedTableBody,
} from '../../core/ui';
import { botsSubtitle, botsWaitingForMe, doneToday, personShortName } from './rules';
import { AppLink as Link } from './AppLink';
import { StatusText } from './StatusText';
import { botsTexts as tx } from './texts';
import './bots.css';

// Cards sit in a grid of columns at least 180 px wide, 14 px apart (see .bots-grid); the
// table's rows are one line.
const CARD_MIN_WIDTH = 180;
const CARD_GAP = 14;
const CARD_PITCH = 200 + CARD_GAP;
const TABLE_ROW_PITCH = 41;

function ComputerCell({ computer }: { computer: Computer | undefined }) {
  const t = useTranslate();
  if (!computer) return <span class="bots-faint">{t(tx.noComputer)}</span>;
  const online = computer.status === 'online';
  return (
    <span class="bots-computer">
      <span class={`bots-dot${online ? ' bots-dot--on' : ''}`} aria-hidden="true" />
      {computer.name}
      <span class="visually-hidden"> {online ? '(online)' : '(offline)'}</span>
    </span>
  );
}

function BotCard({ bot }: { bot: Bot }) {
  const t = useTranslate();
  const href = `/bots/${encodeURIComponent(bot.id)}`;
  return (
    <Link href={href} class="bots-card">
      <BotAvatar bot={bot} size={72} rings spread={1.6} />
      <span class="bots-card__name">{bot.name}</span>
      <span class="bots-card__role">{t(bot.role)}</span>
      <StatusText bot={bot} />
    </Link>
  );
}

export function BotsScreen(_props: ScreenProps) {
  const t = useTranslate();
  const bots = useSelect((s) => s.bots);
  const pending = useSelect(pendingApprovals);
  const workspace = useSelect((s) => s.workspace?.name ?? '');
  const people = useSelect((s) => s.people);
  const computers = useSelect((s) => s.computers);
  const routines = useSelect((s) => s.routines);
  const calls = useSelect((s) => s.calls);
  const waiting = botsWaitingForMe(pending);
  const waitingBots = bots.filter((b) => waiting.has(b.id)).length;
  const now = new Date();

  return (
    <Page>
      <PageHeader
        title="Murra"
        subtitle={t(botsSubtitle(bots.length, waitingBots, workspace))}
        actions={
          <Link href="/bots/new" class="bots-link-btn m-btn m-btn--primary m-btn--md">
            {t(tx.newBot)}
          </Link>
        }
      />
      {bots.length === 0 ? (
        <EmptyState
          title={t(tx.emptyTitle)}
          body={t(tx.emptyBody)}
          action={
            <Link href="/bots/new" class="bots-link-btn m-btn m-btn--primary m-btn--md">
              {t(tx.firstBot)}
            </Link>
          }
        />
      ) : (
        <>
          <WindowedList
            class="bots-grid"
            label={t(tx.allBots)}
            count={bots.length}
            pitch={CARD_PITCH}
            gap={CARD_GAP}
            minColumnWidth={CARD_MIN_WIDTH}
            rowKey={(i) => bots[i].id}
            row={(i) => <BotCard bot={bots[i]} />}
          />
          <Section title={t(tx.inDetail)}>
            <div class="bots-table-wrap">
              <table class="bots-table" aria-rowcount={bots.length + 1}>
                <thead>
                  <tr>
                    <th scope="col">Bot</th>
                    <th scope="col">{t(tx.colPhone)}</th>
                    <th scope="col">{t(tx.colComputer)}</th>
                    <th scope="col">{t(tx.colRoutines)}</th>
                    <th scope="col">{t(tx.colDone)}</th>
                    <th scope="col">{t(tx.colCreatedBy)}</th>
                  </tr>
                </thead>
                <WindowedTableBody
                  count={bots.length}
                  pitch={TABLE_ROW_PITCH}
                  cells={6}
                  rowKey={(i) => bots[i].id}
                  row={(i) => {
                    const bot = bots[i];
                    const enabled = routines.filter((r) => r.botId === bot.id && r.enabled).length;
                    const computer = bot.computerId
                      ? computers.find((c) => c.id === bot.computerId)
                      : undefined;
                    return (
                      <>
                        <td>
                          <span class="bots-table__bot">
                            <BotAvatar bot={bot} size={24} />
                            <Link href={`/bots/${encodeURIComponent(bot.id)}`}>{bot.name}</Link>
                            {bot.pinned ? <span class="bots-pin">{t(tx.pinned)}</span> : null}
                          </span>
                        </td>
                        <td>
                          {bot.phone?.number ?? <span class="bots-faint">{t(tx.noNumber)}</span>}
                        </td>
                        <td>
                          <ComputerCell computer={computer} />
                        </td>
                        <td class={enabled === 0 ? 'bots-faint' : undefined}>{enabled}</td>
                        <td>{doneToday(bot.id, calls, routines, now)}</td>
                        <td>{personShortName(people, bot.createdBy) ?? ''}</td>
                      </>
                    );
                  }}
                />
              </table>
            </div>
          </Section>
        </>
      )}
    </Page>
  );
}
