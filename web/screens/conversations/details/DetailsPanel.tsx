// The chat's details panel, in the wide screen's column or the narrower screen's sheet: the
// bot, its computer and calls for a bot chat; members, a bot's computer and calls otherwise.
// It reads the store; every change it offers belongs to another screen's operations.
import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { BotAvatar, PersonAvatar } from '../../../core/avatars';
import { formatDayTime, formatDuration } from '../../../core/format';
import { linkClick } from '../../../core/frame/nav';
import { findById } from '../../../core/store/id-index';
import { routinesOfBot } from '../../../core/store/selectors';
import { shallowEqual, useSelect } from '../../../core/store';
import type { Bot, Call, Chat, Computer, Person } from '../../../core/store/types';
import { roleLabel, useTranslate } from '../../../core/text';
import { LiveDot, Pill, Segmented } from '../../../core/ui';
import { PhoneIcon } from '../../../core/ui/icons';
import { callStateText, fill } from '../texts';
import {
  computerCandidates,
  firstName,
  paneTexts,
  panesOf,
  pickedCandidate,
  shownPane,
  type Pane,
} from './panes';
import { detailTexts as d } from './texts';
import { FollowupsBlock, preloadDetailSlots, RoutineLine } from '../../bots';
import { ComputerLiveView } from '../../computers';
import { mayDeleteGroup } from '../chats-model';
import './details.css';

// The bot's blocks this panel shows load with the chat screen's code, ahead of its first frame.
preloadDetailSlots();

export interface DetailsPanelProps {
  chat: Chat;
  bots: readonly Bot[];
  pane: Pane | null;
  setPane: (pane: Pane) => void;
  onOpenCall: (callId: string) => void;
  onEditGroup: () => void;
  /** Absent while the screen has no delete confirmation to offer. */
  onDeleteGroup?: () => void;
}

function Link({ to, children }: { to: string; children: ComponentChildren }) {
  return (
    <a class="dt-link" href={to} onClick={linkClick(to)}>
      {children}
    </a>
  );
}

const callsOf = (calls: readonly Call[], chatId: string) =>
  calls.filter((c) => c.chatId === chatId);

export function DetailsPanel(props: DetailsPanelProps) {
  const { chat, bots } = props;
  const t = useTranslate();
  const computers = useSelect((s) => s.computers);
  const calls = useSelect((s) => callsOf(s.calls, chat.id), shallowEqual);
  const panes = panesOf(chat, bots, computers, calls);
  const pane = shownPane(panes, props.pane);
  // The computer pane's chosen bot belongs to one chat.
  const [picked, setPicked] = useState<{ chatId: string; botId: string } | null>(null);
  return (
    <div class="dt-panel">
      {panes.length > 1 ? (
        <Segmented
          size="sm"
          label={t(d.details)}
          value={pane}
          options={panes.map((p) => ({ value: p, label: t(paneTexts[p]) }))}
          onChange={props.setPane}
        />
      ) : null}
      <div class="dt-pane" data-pane={pane}>
        {pane === 'bot' && bots[0] ? <BotPane bot={bots[0]} computers={computers} /> : null}
        {pane === 'computer' ? (
          <ComputerPane
            bots={bots}
            computers={computers}
            picked={picked?.chatId === chat.id ? picked.botId : null}
            pick={(botId) => setPicked({ chatId: chat.id, botId })}
          />
        ) : null}
        {pane === 'calls' ? (
          <CallsPane chat={chat} bots={bots} calls={calls} onOpen={props.onOpenCall} />
        ) : null}
        {pane === 'members' ? (
          <MembersPane
            chat={chat}
            bots={bots}
            onEdit={props.onEditGroup}
            onDelete={props.onDeleteGroup}
          />
        ) : null}
      </div>
    </div>
  );
}

function computerLine(computer: Computer, bot: Bot) {
  return {
    de: `${computer.status === 'online' ? d.connected.de : d.offline.de} · ${bot.askCommands ? d.asks.de : d.onItsOwn.de}`,
    en: `${computer.status === 'online' ? d.connected.en : d.offline.en} · ${bot.askCommands ? d.asks.en : d.onItsOwn.en}`,
  };
}

function BotPane({ bot, computers }: { bot: Bot; computers: readonly Computer[] }) {
  const t = useTranslate();
  const owner = useSelect((s) => (bot.phone ? findById(s.people, bot.phone.ownerId) : undefined));
  const routines = useSelect((s) => routinesOfBot(s, bot.id));
  const computer = bot.computerId ? computers.find((c) => c.id === bot.computerId) : undefined;
  const profile = `/bots/${encodeURIComponent(bot.id)}`;
  const phone = bot.phone;
  let phoneLine: { de: string; en: string } = d.giveNumber;
  if (phone?.inbound) phoneLine = d.answersCalls;
  else if (phone) {
    phoneLine = owner
      ? fill(d.callsAfter, { name: firstName(owner.name) })
      : {
          de: fill(d.callsAfter, { name: d.theOwner.de }).de,
          en: fill(d.callsAfter, { name: d.theOwner.en }).en,
        };
  }
  return (
    <div class="dt-bot">
      <div class="dt-head">
        <BotAvatar bot={bot} size={44} rings />
        <div class="dt-head__text">
          <div class="dt-head__name">{bot.name}</div>
          <div class={`dt-head__status ch-status--${bot.status ?? 'idle'}`}>
            {t(bot.statusText)}
          </div>
        </div>
        <Link to={profile}>{t(d.edit)}</Link>
      </div>
      <div class="dt-row" data-row="phone">
        <PhoneIcon size={16} />
        <div class="dt-row__text">
          <div class="dt-row__title">{phone?.number || t(d.noNumber)}</div>
          <div class="dt-row__sub">
            {t(phoneLine)}
            {phone?.inbound ? (
              <span class="dt-inbound" role="img" aria-label={t(d.answersCallsIcon)}>
                <PhoneIcon size={12} />
              </span>
            ) : null}
          </div>
        </div>
      </div>
      <div class="dt-row" data-row="computer">
        <span
          class={`dt-dot${computer?.status === 'online' ? ' dt-dot--on' : ''}`}
          aria-hidden="true"
        />
        <div class="dt-row__text">
          <div class="dt-row__title">{computer ? computer.name : t(d.noComputer)}</div>
          <div class="dt-row__sub">{t(computer ? computerLine(computer, bot) : d.onlyThinks)}</div>
        </div>
      </div>
      {bot.alwaysOn ? (
        <div class="dt-row" data-row="always-on">
          <div class="dt-row__text">
            <div class="dt-row__title">{t(d.alwaysOn)}</div>
            <div class="dt-row__sub">{t(d.checksIn)}</div>
          </div>
        </div>
      ) : null}
      <FollowupsBlock botId={bot.id} />
      <section class="dt-block">
        <h3 class="dt-block__head">
          {t(d.routines)}
          <Link to={`/routines?bot=${encodeURIComponent(bot.id)}`}>{t(d.newRoutine)}</Link>
        </h3>
        {routines.length ? (
          <ul class="dt-list">
            {routines.map((r) => (
              <RoutineLine key={r.id} routine={r} />
            ))}
          </ul>
        ) : (
          <p class="dt-empty">{t(d.noRoutines)}</p>
        )}
      </section>
      {bot.instructions?.de ? (
        <section class="dt-block">
          <h3 class="dt-block__head">{t(d.instructions)}</h3>
          <p class="dt-instructions">{t(bot.instructions)}</p>
        </section>
      ) : null}
    </div>
  );
}

function ComputerPane(props: {
  bots: readonly Bot[];
  computers: readonly Computer[];
  picked: string | null;
  pick: (botId: string) => void;
}) {
  const t = useTranslate();
  const candidates = computerCandidates(props.bots);
  const bot = pickedCandidate(candidates, props.picked) ?? props.bots[0];
  const computer = bot ? props.computers.find((c) => c.id === bot.computerId) : undefined;
  return (
    <div class="dt-computer">
      {candidates.length > 1 ? (
        <div class="dt-chips" role="group" aria-label={t(d.chooseBot)}>
          {candidates.map((b) => (
            <button
              key={b.id}
              type="button"
              class={`dt-chip${b.id === bot?.id ? ' dt-chip--on' : ''}`}
              aria-pressed={b.id === bot?.id}
              onClick={() => props.pick(b.id)}
            >
              <BotAvatar bot={b} size={18} />
              {b.name}
            </button>
          ))}
        </div>
      ) : null}
      {computer ? (
        <>
          <div class="dt-row" data-row="computer" data-computer={computer.id}>
            <span
              class={`dt-dot${computer.status === 'online' ? ' dt-dot--on' : ''}`}
              aria-hidden="true"
            />
            <div class="dt-row__text">
              <div class="dt-row__title">{computer.name}</div>
              <div class="dt-row__sub">{t(computerLine(computer, bot as Bot))}</div>
            </div>
          </div>
          <ComputerLiveView computerId={computer.id} height={240} />
        </>
      ) : (
        <div class="dt-none">
          <div class="dt-none__title">{t(d.noComputerYet)}</div>
          <p class="dt-empty">{t(d.computerExplained)}</p>
          {bot ? (
            <Link to={`/bots/${encodeURIComponent(bot.id)}#computer`}>{t(d.assignComputer)}</Link>
          ) : null}
        </div>
      )}
    </div>
  );
}

function CallsPane(props: {
  chat: Chat;
  bots: readonly Bot[];
  calls: readonly Call[];
  onOpen: (callId: string) => void;
}) {
  const t = useTranslate();
  const { chat, bots, calls } = props;
  if (!calls.length) {
    const bot = chat.kind === 'bot' ? bots[0] : undefined;
    return (
      <p class="dt-empty">
        {t(bot?.phone?.number ? fill(d.noCallsBot, { name: bot.name }) : d.noCalls)}
      </p>
    );
  }
  return (
    <ul class="dt-list">
      {calls.map((call) => (
        <li key={call.id}>
          <button type="button" class="dt-call" onClick={() => props.onOpen(call.id)}>
            <PhoneIcon size={15} class={`dt-call__icon dt-call__icon--${call.direction}`} />
            <span class="dt-call__who">{call.counterpart}</span>
            <span class="dt-call__when">
              {t(formatDayTime(call.at))}
              {' · '}
              {call.seconds ? formatDuration(call.seconds) : t(callStateText(call.state))}
            </span>
            {call.state === 'live' ? <LiveDot /> : null}
          </button>
        </li>
      ))}
    </ul>
  );
}

function MembersPane(props: {
  chat: Chat;
  bots: readonly Bot[];
  onEdit: () => void;
  onDelete?: () => void;
}) {
  const t = useTranslate();
  const { chat, bots } = props;
  const group = chat.kind === 'group';
  const me = useSelect((s) => s.me);
  const allPeople = useSelect((s) => s.people);
  const mayDelete = useSelect((s) => mayDeleteGroup(s, chat));
  const people: readonly Person[] = group
    ? allPeople
    : allPeople.filter((p) => chat.members.includes(p.id));
  return (
    <div class="dt-members">
      {group ? (
        <div class="dt-actions">
          <button type="button" class="m-btn m-btn--outline m-btn--sm" onClick={props.onEdit}>
            {t(d.editGroup)}
          </button>
          {props.onDelete && mayDelete ? (
            <button type="button" class="m-btn m-btn--danger m-btn--sm" onClick={props.onDelete}>
              {t(d.delete)}
            </button>
          ) : null}
        </div>
      ) : null}
      <section class="dt-block">
        <h3 class="dt-block__head">{t(d.bots)}</h3>
        {bots.length ? (
          <ul class="dt-list">
            {bots.map((b) => (
              <li key={b.id}>
                <a
                  class="dt-member"
                  href={`/bots/${encodeURIComponent(b.id)}`}
                  onClick={linkClick(`/bots/${encodeURIComponent(b.id)}`)}
                >
                  <BotAvatar bot={b} size={28} />
                  <span class="dt-member__name">{b.name}</span>
                  <span class="dt-member__sub">
                    {t(b.role)} · {t(b.statusText)}
                  </span>
                </a>
              </li>
            ))}
          </ul>
        ) : (
          <p class="dt-empty">{t(d.noBotYet)}</p>
        )}
      </section>
      <section class="dt-block">
        <h3 class="dt-block__head">{t(group ? d.everyone : d.people)}</h3>
        <ul class="dt-list">
          {people.map((p) => (
            <li key={p.id} class="dt-member">
              <PersonAvatar person={p} size={28} />
              <span class="dt-member__name">
                {p.name}
                {p.id === me ? ` (${t(d.you)})` : ''}
              </span>
              <span class="dt-member__sub">{p.email}</span>
              <Pill>{t(roleLabel(p.role))}</Pill>
            </li>
          ))}
        </ul>
      </section>
      {group ? <p class="dt-note">{t(d.groupNote)}</p> : null}
    </div>
  );
}
