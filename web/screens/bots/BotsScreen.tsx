// The bots screen at /bots: every bot of the workspace as a card, then a detail table.
import { useMemo } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import type { ScreenProps } from '../../core/registry';
import { pendingApprovals, useSelect } from '../../core/store';
import type { Bot, Computer, Person, Routine } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import {
  EmptyState,
  Page,
  PageHeader,
  Section,
  WindowedList,
  WindowedTableBody,
} from '../../core/ui';
import { botsSubtitle, botsWaitingForMe, doneTodayByBot, shortName } from './rules';
import { AppLink as Link } from './AppLink';
import { StatusText, type Translate } from './StatusText';
import { botsTexts as tx } from './texts';
import './bots.css';

// Cards sit in a grid of columns at least 180 px wide, 14 px apart (see .bots-grid); the
// table's rows are one line.
const CARD_MIN_WIDTH = 180;
const CARD_GAP = 14;
const CARD_PITCH = 200 + CARD_GAP;
const TABLE_ROW_PITCH = 41;

function ComputerCell({ computer, t }: { computer: Computer | undefined; t: Translate }) {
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

// Cards and rows take the screen's translation: one language subscription for the screen,
// not one per card.
function BotCard({ bot, t }: { bot: Bot; t: Translate }) {
  return (
    <Link href={`/bots/${encodeURIComponent(bot.id)}`} class="bots-card">
      <BotAvatar bot={bot} size={72} rings spread={1.6} />
      <span class="bots-card__name">{bot.name}</span>
      <span class="bots-card__role">{t(bot.role)}</span>
      <StatusText bot={bot} t={t} />
    </Link>
  );
}

/** Enabled routines per bot. */
function enabledRoutines(routines: readonly Routine[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const r of routines) if (r.enabled) counts.set(r.botId, (counts.get(r.botId) ?? 0) + 1);
  return counts;
}

const byId = <T extends { readonly id: string }>(items: readonly T[]) =>
  new Map(items.map((item) => [item.id, item]));

/** The start of today, as a time that stays the same all day long. */
function startOfToday(): number {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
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
  // What the table's rows show, worked out once per change of what it is made of, so each
  // row only looks its bot up.
  const today = startOfToday();
  const enabled = useMemo(() => enabledRoutines(routines), [routines]);
  const done = useMemo(
    () => doneTodayByBot(calls, routines, new Date(today)),
    [calls, routines, today],
  );
  const computerById = useMemo(() => byId(computers), [computers]);
  const personById = useMemo(() => byId<Person>(people), [people]);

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
            row={(i) => <BotCard bot={bots[i]} t={t} />}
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
                    const routinesOn = enabled.get(bot.id) ?? 0;
                    const computer = bot.computerId ? computerById.get(bot.computerId) : undefined;
                    const creator = personById.get(bot.createdBy);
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
                          <ComputerCell computer={computer} t={t} />
                        </td>
                        <td class={routinesOn === 0 ? 'bots-faint' : undefined}>{routinesOn}</td>
                        <td>{done.get(bot.id) ?? 0}</td>
                        <td>{creator ? shortName(creator.name) : ''}</td>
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
