// The calls screen at /calls: live calls ticking every second, the bots' numbers, the
// history with its filter, the call sheet and the new-call sheet (`?new=1`).
import { useState } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { navigate } from '../../core/boot/router';
import { linkClick } from '../../core/frame/nav';
import { formatDayTime, formatDuration } from '../../core/format';
import type { ScreenProps } from '../../core/registry';
import { findById, useSelect } from '../../core/store';
import type { Bot, Call, Person } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import {
  Button,
  EmptyState,
  LiveDot,
  Page,
  PageHeader,
  Pill,
  Section,
  Segmented,
  WindowedList,
} from '../../core/ui';
import { PhoneIcon } from '../../core/ui/icons';
import { CallInMark, CallOutMark, HungUpMark } from './call-icons';
import { elapsedSeconds } from './call-texts';
import { CallSheet } from './CallSheet';
import { callsSubtitle, inFilter, liveCallLine, type CallFilter } from './calls-model';
import { NewCallSheet } from './NewCallSheet';
import { callStateText } from './texts';
import { useNow } from './use-now';
import './chat.css';
import './chats-list.css';

export const callsTexts = {
  title: { de: 'Anrufe', en: 'Calls' },
  assign: { de: 'Anruf beauftragen', en: 'Assign a call' },
  live: { de: 'Gerade am Telefon', en: 'On the phone now' },
  numbers: { de: 'Nummern deiner Bots', en: "Your bots' numbers" },
  answers: { de: 'ruft an und nimmt an', en: 'calls and answers' },
  onlyCalls: { de: 'ruft nur an', en: 'only calls' },
  noNumberTitle: { de: 'Noch kein Bot mit Nummer', en: 'No bot with a number yet' },
  noNumberBody: {
    de: 'Gib einem Bot eine deiner Orvex-Nummern. Dann ruft er für dich an, nach deiner Freigabe, und nimmt auf Wunsch auch Anrufe an.',
    en: 'Give a bot one of your Orvex numbers. Then it calls for you, after your approval, and answers calls if you like.',
  },
  chooseBot: { de: 'Bot wählen', en: 'Choose a bot' },
  history: { de: 'Verlauf', en: 'History' },
  filter: { de: 'Filter', en: 'Filter' },
  all: { de: 'Alle', en: 'All' },
  out: { de: 'Ausgehend', en: 'Outgoing' },
  in: { de: 'Eingehend', en: 'Incoming' },
  missed: { de: 'Nicht erreicht', en: 'Not reached' },
  noneInView: { de: 'Keine Anrufe in dieser Ansicht.', en: 'No calls in this view.' },
  noCalls: {
    de: 'Noch keine Anrufe. Bitte einen Bot mit Nummer im Chat, jemanden anzurufen.',
    en: 'No calls yet. Ask a bot with a number in the chat to call someone.',
  },
  answersCalls: { de: 'Nimmt Anrufe an', en: 'Answers calls' },
};

function LiveRow({
  call,
  bot,
  now,
  onOpen,
}: {
  call: Call;
  bot: Bot;
  now: number;
  onOpen: () => void;
}) {
  const t = useTranslate();
  return (
    <li>
      <button type="button" class="cl-row" onClick={onOpen} data-call={call.id}>
        <BotAvatar bot={bot} size={36} rings />
        <span class="cl-row__main">
          <span class="cl-row__title">{t(liveCallLine(call, bot.name))}</span>
          <span class="cl-row__sub">{call.task.de ? t(call.task) : call.number}</span>
        </span>
        <span class="cl-row__right">
          <span>
            <LiveDot /> {formatDuration(elapsedSeconds(call.startedAt, now))}
          </span>
        </span>
      </button>
    </li>
  );
}

function NumberTile({ bot, people }: { bot: Bot; people: readonly Person[] }) {
  const t = useTranslate();
  const phone = bot.phone;
  if (!phone) return null;
  const owner = findById(people, phone.ownerId);
  const href = `/bots/${encodeURIComponent(bot.id)}#phone`;
  const what = t(phone.inbound ? callsTexts.answers : callsTexts.onlyCalls);
  const whose = owner
    ? t({ de: ` · Nummer von ${owner.name}`, en: ` · number of ${owner.name}` })
    : '';
  return (
    <a class="cl-tile" href={href} onClick={linkClick(href)} data-bot={bot.id}>
      <BotAvatar bot={bot} size={34} />
      <span class="cl-tile__text">
        <span>{bot.name}</span>
        <span class="cl-tile__number">{phone.number}</span>
        <span class="cl-row__sub">
          {what}
          {whose}
        </span>
      </span>
      {phone.inbound ? (
        <span class="cl-row__mark" title={t(callsTexts.answersCalls)}>
          <CallInMark aria-label={t(callsTexts.answersCalls)} />
        </span>
      ) : null}
    </a>
  );
}

function HistoryRow({
  call,
  bot,
  onOpen,
}: {
  call: Call;
  bot: Bot | undefined;
  onOpen: () => void;
}) {
  const t = useTranslate();
  const failed = call.state === 'missed' || call.state === 'failed';
  const second = call.result ? t(call.result) : call.task.de ? t(call.task) : call.number;
  return (
    <button type="button" class="cl-row" onClick={onOpen} data-call={call.id}>
      {bot ? <BotAvatar bot={bot} size={36} /> : null}
      <span class={failed ? 'cl-row__mark cl-row__mark--warn' : 'cl-row__mark'} aria-hidden="true">
        {failed ? <HungUpMark /> : call.direction === 'in' ? <CallInMark /> : <CallOutMark />}
      </span>
      <span class="cl-row__main">
        <span class="cl-row__top">
          <span class="cl-row__title">{call.counterpart}</span>
          {failed ? (
            <Pill tone={call.state === 'failed' ? 'danger' : 'warn'}>
              {t(callStateText(call.state))}
            </Pill>
          ) : null}
        </span>
        <span class="cl-row__sub">
          {bot ? `${bot.name} · ` : ''}
          {second}
        </span>
      </span>
      <span class="cl-row__right">
        <span>{t(formatDayTime(call.at))}</span>
        {call.seconds > 0 ? <span>{formatDuration(call.seconds)}</span> : null}
      </span>
    </button>
  );
}

// A call of the history is two lines beside a 36 px face, with a line between rows.
const HISTORY_PITCH = 61;

export function CallsScreen({ query }: ScreenProps) {
  const t = useTranslate();
  const calls = useSelect((s) => s.calls);
  const bots = useSelect((s) => s.bots);
  const people = useSelect((s) => s.people);
  const [filter, setFilter] = useState<CallFilter>('all');
  const [openCall, setOpenCall] = useState<string | null>(null);

  const live = calls.filter((call) => call.state === 'live');
  const liveShown = live
    .map((call) => ({ call, bot: findById(bots, call.botId) }))
    .filter((row): row is { call: Call; bot: Bot } => Boolean(row.bot));
  const now = useNow(liveShown.length > 0);
  const withNumber = bots.filter((bot) => bot.phone);
  const history = calls.filter((call) => call.state !== 'live');
  const shown = history.filter((call) => inFilter(call, filter));
  const newOpen = query.get('new') === '1';

  return (
    <Page width={920}>
      <PageHeader
        title={t(callsTexts.title)}
        subtitle={t(callsSubtitle(calls))}
        actions={
          withNumber.length ? (
            <Button variant="primary" onClick={() => navigate('/calls?new=1')}>
              {t(callsTexts.assign)}
            </Button>
          ) : null
        }
      />
      {live.length ? (
        <Section title={t(callsTexts.live)}>
          <ul class="cl-list" aria-label={t(callsTexts.live)}>
            {liveShown.map(({ call, bot }) => (
              <LiveRow
                key={call.id}
                call={call}
                bot={bot}
                now={now}
                onOpen={() => setOpenCall(call.id)}
              />
            ))}
          </ul>
        </Section>
      ) : null}
      <Section title={t(callsTexts.numbers)}>
        {withNumber.length ? (
          <div class="cl-tiles">
            {withNumber.map((bot) => (
              <NumberTile key={bot.id} bot={bot} people={people} />
            ))}
          </div>
        ) : (
          <EmptyState
            icon={<PhoneIcon size={26} />}
            title={t(callsTexts.noNumberTitle)}
            body={t(callsTexts.noNumberBody)}
            action={
              <a class="cl-link" href="/bots" onClick={linkClick('/bots')}>
                {t(callsTexts.chooseBot)}
              </a>
            }
          />
        )}
      </Section>
      <Section title={t(callsTexts.history)}>
        {calls.length ? (
          <div class="cl-filter">
            <Segmented<CallFilter>
              value={filter}
              label={t(callsTexts.filter)}
              onChange={setFilter}
              options={[
                { value: 'all', label: t(callsTexts.all) },
                { value: 'out', label: t(callsTexts.out) },
                { value: 'in', label: t(callsTexts.in) },
                { value: 'missed', label: t(callsTexts.missed) },
              ]}
            />
          </div>
        ) : null}
        {shown.length ? (
          <WindowedList
            class="cl-list"
            label={t(callsTexts.history)}
            count={shown.length}
            pitch={HISTORY_PITCH}
            rowKey={(i) => shown[i].id}
            row={(i) => {
              const call = shown[i];
              return (
                <HistoryRow
                  call={call}
                  bot={findById(bots, call.botId)}
                  onOpen={() => setOpenCall(call.id)}
                />
              );
            }}
          />
        ) : (
          <p class="cl-quiet">{t(calls.length ? callsTexts.noneInView : callsTexts.noCalls)}</p>
        )}
      </Section>
      <CallSheet callId={openCall} onClose={() => setOpenCall(null)} />
      <NewCallSheet open={newOpen} onClose={() => navigate('/calls', { replace: true })} />
    </Page>
  );
}
