// Home at "/": what needs the person now, what the murra is doing and what got done today.
import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { BotAvatar } from '../avatars';
import { ApprovalCard, openBotChat } from '../../screens/conversations';
import { navigate } from '../boot/router';
import { formatClock } from '../format';
import { findById, isAdmin, pendingApprovals, shallowEqual, useSelect } from '../store';
import type { ApprovalMessage, Bot, Call, Lang } from '../store/types';
import { textIn, type Bilingual } from '../text';
import { LiveDot, Page, PageHeader, Section } from '../ui';
import { ArrowIcon, CheckCircleIcon, CheckIcon, PlusIcon } from '../ui/icons';
import { directChats } from '../frame/direct-chats';
import { linkClick } from '../frame/nav';
import {
  callTarget,
  doneToday,
  firstSteps,
  greeting,
  homeSubtitle,
  liveCallText,
  stepsCount,
} from './home-model';
import { useStripWindow } from './strip-window';
import './home.css';

const texts = {
  murraNow: { de: 'Die Murra gerade', en: 'The murra right now' },
  newBot: { de: 'Neuer Bot', en: 'New bot' },
  firstBot: { de: 'Erster Bot', en: 'First bot' },
  ownJob: { de: 'mit eigener Aufgabe', en: 'with its own job' },
  liveCall: { de: 'Laufender Anruf', en: 'Live call' },
  toChat: { de: 'Zum Chat', en: 'Go to the chat' },
  needsYou: { de: 'Braucht dich', en: 'Needs you' },
  inDirect: { de: 'im Direktchat', en: 'in your direct chat' },
  allDecided: { de: 'Alles entschieden', en: 'All decided' },
  allDecidedBody: {
    de: 'Bevor ein Bot anruft oder, wenn du es so eingestellt hast, einen Befehl ausführt, fragt er dich hier.',
    en: 'Before a bot calls or, if you set it up that way, runs a command, it asks you here.',
  },
  firstSteps: { de: 'Erste Schritte', en: 'First steps' },
  optional: { de: 'optional', en: 'optional' },
  doneToday: { de: 'Heute erledigt', en: 'Done today' },
  nothingDone: {
    de: 'Heute ist noch nichts erledigt. Gib einem Bot im Chat eine Aufgabe.',
    en: 'Nothing is done yet today. Give a bot a task in its chat.',
  },
} satisfies Record<string, Bilingual>;

function BotTile({ bot, lang, chatId }: { bot: Bot; lang: Lang; chatId: string | null }) {
  const [busy, setBusy] = useState(false);
  const body = (
    <>
      <BotAvatar bot={bot} size={52} rings />
      <span class="home-tile__name">
        {bot.name}
        {bot.status === 'live' ? <LiveDot /> : null}
      </span>
      <span class={`home-tile__status m-status--${bot.status ?? 'idle'}`}>
        {textIn(lang, bot.statusText)}
      </span>
    </>
  );
  if (chatId) {
    const href = `/chat/${encodeURIComponent(chatId)}`;
    return (
      <a class="home-tile" href={href} onClick={linkClick(href)}>
        {body}
      </a>
    );
  }
  const open = async () => {
    setBusy(true);
    const id = await openBotChat(bot.id);
    setBusy(false);
    if (id) navigate(`/chat/${encodeURIComponent(id)}`);
  };
  return (
    <button type="button" class="home-tile" disabled={busy} onClick={() => void open()}>
      {body}
    </button>
  );
}

// A tile's width and the strip's gap (see .home-strip__item and .home-strip__row).
const TILE_GAP = 10;
const TILE_PITCH = 132 + TILE_GAP;

function NewBotTile({ lang, first }: { lang: Lang; first: boolean }) {
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <a class="home-tile home-tile--new" href="/bots/new" onClick={linkClick('/bots/new')}>
      <span class="home-tile__plus">
        <PlusIcon size={22} />
      </span>
      <span class="home-tile__name">{t(first ? texts.firstBot : texts.newBot)}</span>
      <span class="home-tile__status">{t(texts.ownJob)}</span>
    </a>
  );
}

function MurraStrip({ lang }: { lang: Lang }) {
  const bots = useSelect((s) => s.bots);
  // One index for every tile: a lookup per tile would scan every chat per bot.
  const chats = useSelect((s) => directChats(s.chats, s.me));
  const t = (text: Bilingual) => textIn(lang, text);
  // The bots, then the tile for a new one.
  const count = bots.length + 1;
  const strip = useStripWindow(count, TILE_PITCH);
  const items: JSX.Element[] = [];
  let previous = -1;
  for (const i of strip.tiles) {
    const skipped = i - previous - 1;
    if (skipped > 0)
      items.push(
        <div
          key={`gap:${i}`}
          class="home-strip__gap"
          aria-hidden="true"
          style={{ width: `${skipped * TILE_PITCH - TILE_GAP}px` }}
        />,
      );
    const bot = i < bots.length ? bots[i] : null;
    items.push(
      <div
        key={bot ? bot.id : 'new'}
        role="listitem"
        class="home-strip__item"
        aria-setsize={count}
        aria-posinset={i + 1}
        data-tile-index={i}
      >
        {bot ? (
          <BotTile bot={bot} lang={lang} chatId={chats.get(bot.id)?.id ?? null} />
        ) : (
          <NewBotTile lang={lang} first={bots.length === 0} />
        )}
      </div>,
    );
    previous = i;
  }
  return (
    <section class="home-strip" aria-label={t(texts.murraNow)}>
      <h2 class="home-strip__title">{t(texts.murraNow)}</h2>
      <div
        ref={strip.ref}
        role="list"
        class={`home-strip__row${strip.moved ? ' home-strip__row--moved' : ''}`}
        onScroll={strip.onScroll}
        onFocusIn={strip.onFocusIn}
      >
        {items}
      </div>
    </section>
  );
}

function LevelMeter() {
  return (
    <span class="home-meter" aria-hidden="true">
      {[0, 1, 2, 3, 4].map((i) => (
        <span key={i} class="home-meter__bar" style={{ animationDelay: `${-i * 0.17}s` }} />
      ))}
    </span>
  );
}

function LiveCallBands({ lang }: { lang: Lang }) {
  const bots = useSelect((s) => s.bots);
  const live = useSelect(
    (s) => s.calls.filter((call) => call.state === 'live' && findById(s.bots, call.botId)),
    shallowEqual,
  );
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <>
      {live.map((call: Call) => {
        const bot = findById(bots, call.botId);
        if (!bot) return null;
        const href = callTarget(call);
        return (
          <section key={call.id} class="home-band-region" aria-label={t(texts.liveCall)}>
            <a class="home-band" href={href} onClick={linkClick(href)}>
              <BotAvatar bot={bot} size={40} rings />
              <span class="home-band__text">
                <span class="home-band__title">{t(liveCallText(bot.name, call))}</span>
                {call.task?.de ? <span class="home-band__task">{t(call.task)}</span> : null}
              </span>
              <LevelMeter />
              <span class="home-band__go">
                {t(texts.toChat)}
                <ArrowIcon size={15} />
              </span>
            </a>
          </section>
        );
      })}
    </>
  );
}

function ApprovalEntry({ message, lang }: { message: ApprovalMessage; lang: Lang }) {
  const bot = useSelect((s) => findById(s.bots, message.author));
  const chat = useSelect((s) => findById(s.chats, message.chatId));
  const t = (text: Bilingual) => textIn(lang, text);
  const href = `/chat/${encodeURIComponent(message.chatId)}`;
  return (
    <article class="home-ask">
      <div class="home-ask__who">
        {bot ? <BotAvatar bot={bot} size={22} /> : null}
        <span class="home-ask__bot">{bot?.name ?? ''}</span>
        <span class="home-ask__where">
          {chat?.kind === 'group' ? (
            <>
              in{' '}
              <a href={href} onClick={linkClick(href)}>
                #{t(chat.title)}
              </a>
            </>
          ) : (
            <a href={href} onClick={linkClick(href)}>
              {t(texts.inDirect)}
            </a>
          )}
        </span>
        <span class="home-ask__time">{message.at}</span>
      </div>
      <ApprovalCard
        message={message}
        titleClass="home-ask__title"
        onDifferently={() => navigate(href)}
      />
    </article>
  );
}

function NeedsYou({ lang }: { lang: Lang }) {
  const approvals = useSelect(pendingApprovals);
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <Section title={t(texts.needsYou)}>
      {approvals.length === 0 ? (
        <div class="home-calm">
          <span class="home-calm__icon">
            <CheckCircleIcon size={22} />
          </span>
          <div>
            <p class="home-calm__title">{t(texts.allDecided)}</p>
            <p class="home-calm__body">{t(texts.allDecidedBody)}</p>
          </div>
        </div>
      ) : (
        <div class="home-asks">
          {approvals.map((message) => (
            <ApprovalEntry key={message.id} message={message} lang={lang} />
          ))}
        </div>
      )}
    </Section>
  );
}

function FirstSteps({ lang }: { lang: Lang }) {
  const source = useSelect(
    (s) => ({
      orvexAiAvailable: s.orvexAi?.available === true,
      isAdmin: isAdmin(s),
      keys: s.keys,
      bots: s.bots,
      computers: s.computers,
      people: s.people,
    }),
    shallowEqual,
  );
  const steps = firstSteps(source);
  if (steps.every((step) => step.done)) return null;
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <Section
      title={t(texts.firstSteps)}
      aside={<span class="home-count">{t(stepsCount(steps))}</span>}
    >
      <ol class="home-steps">
        {steps.map((step) => (
          <li key={step.id}>
            <a
              class={`home-step${step.done ? ' home-step--done' : ''}`}
              href={step.target}
              onClick={linkClick(step.target)}
            >
              <span class="home-step__mark" aria-hidden="true">
                {step.done ? <CheckIcon size={14} /> : null}
              </span>
              <span class="home-step__text">
                <span class="home-step__title">
                  {step.done ? <s>{t(step.title)}</s> : t(step.title)}
                  {!step.done && step.optional ? (
                    <span class="home-step__optional"> · {t(texts.optional)}</span>
                  ) : null}
                </span>
                {step.done ? null : <span class="home-step__body">{t(step.body)}</span>}
              </span>
            </a>
          </li>
        ))}
      </ol>
    </Section>
  );
}

function DoneToday({ lang }: { lang: Lang }) {
  const calls = useSelect((s) => s.calls);
  const routines = useSelect((s) => s.routines);
  const bots = useSelect((s) => s.bots);
  const rows = doneToday(calls, routines, new Date());
  const t = (text: Bilingual) => textIn(lang, text);
  return (
    <Section title={t(texts.doneToday)}>
      {rows.length === 0 ? (
        <p class="home-quiet">{t(texts.nothingDone)}</p>
      ) : (
        <ul class="home-done">
          {rows.map((row) => {
            const bot = findById(bots, row.botId);
            return (
              <li key={row.key}>
                <a class="home-done__row" href={row.target} onClick={linkClick(row.target)}>
                  {bot ? <BotAvatar bot={bot} size={26} /> : null}
                  <span class="home-done__bot">{bot?.name ?? ''}</span>
                  <span class="home-done__text">{t(row.text)}</span>
                  <span class="home-done__time">{formatClock(row.at)}</span>
                </a>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}

export function HomeScreen() {
  const lang = useSelect((s) => s.lang);
  const myName = useSelect((s) => findById(s.people, s.me)?.name ?? null);
  const approvals = useSelect((s) => pendingApprovals(s).length);
  const working = useSelect(
    (s) => s.bots.filter((bot) => bot.status === 'working' || bot.status === 'live').length,
  );
  return (
    <Page width={1040}>
      <div class="home">
        <PageHeader
          title={textIn(lang, greeting(myName))}
          subtitle={textIn(lang, homeSubtitle(approvals, working))}
        />
        <MurraStrip lang={lang} />
        <LiveCallBands lang={lang} />
        <NeedsYou lang={lang} />
        <FirstSteps lang={lang} />
        <DoneToday lang={lang} />
      </div>
    </Page>
  );
}
