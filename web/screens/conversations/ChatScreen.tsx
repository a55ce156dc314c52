// The chat screen at "/chat/:id": header, live-call bar, messages, working line, composer,
// and the place of the details column (a side sheet on narrower windows).
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { formatDuration } from '../../core/format';
import { linkClick } from '../../core/frame/nav';
import { findById } from '../../core/store/id-index';
import { shallowEqual, useSelect } from '../../core/store';
import type { ApprovalMessage, Bot, Call, Chat, State } from '../../core/store/types';
import type { ScreenProps } from '../../core/registry';
import { useTranslate } from '../../core/text';
import { EmptyState, IconButton, LiveDot, Sheet } from '../../core/ui';
import { modelDisplayName, readModelId } from '../bots';
import { elapsedSeconds } from './call-texts';
import { CallSheet } from './CallSheet';
import { Composer } from './Composer';
import { DetailsPanel, type Pane } from './details';
import { DeleteGroupDialog } from './DeleteGroupDialog';
import { GroupSheet } from './group-sheet';
import { BackIcon, GroupIcon, PanelIcon } from './icons';
import { MessageList, type Paging } from './MessageList';
import { markChatRead, sendMessage } from './operations';
import { fill, membersLine, texts } from './texts';
import { useNow } from './use-now';
import './chat.css';

const WIDE_QUERY = '(min-width: 80rem)';
const NARROW_QUERY = '(max-width: 47.999rem)';

function useMedia(query: string): boolean {
  const read = () => typeof matchMedia === 'function' && matchMedia(query).matches;
  const [matches, setMatches] = useState(read);
  useEffect(() => {
    if (typeof matchMedia !== 'function') return undefined;
    const list = matchMedia(query);
    const change = () => setMatches(list.matches);
    list.addEventListener('change', change);
    change();
    return () => list.removeEventListener('change', change);
  }, [query]);
  return matches;
}

interface ChatParts {
  bots: Bot[];
  people: number;
  liveCall: Call | undefined;
  working: Bot[];
}

// Derived parts of the chat, memoised per input so unrelated store changes keep them equal.
function chatParts(s: State, chat: Chat): ChatParts {
  const bots = chat.members
    .map((id) => findById(s.bots, id))
    .filter((b): b is Bot => b !== undefined);
  const people =
    chat.kind === 'group'
      ? s.people.length
      : chat.members.filter((id) => findById(s.people, id)).length;
  const liveCall = s.calls.find((c) => c.chatId === chat.id && c.state === 'live');
  const working = bots.filter((b) => b.status === 'working');
  return { bots, people, liveCall, working };
}

function sameParts(a: ChatParts, b: ChatParts): boolean {
  return (
    a.people === b.people &&
    a.liveCall === b.liveCall &&
    shallowEqual(a.bots, b.bots) &&
    shallowEqual(a.working, b.working)
  );
}

function Missing() {
  const t = useTranslate();
  return (
    <div class="ch-screen ch-screen--missing">
      <EmptyState
        title={t(texts.goneTitle)}
        body={t(texts.goneBody)}
        action={
          <a class="m-btn m-btn--outline m-btn--md" href="/" onClick={linkClick('/')}>
            {t(texts.toOverview)}
          </a>
        }
      />
    </div>
  );
}

function LiveBar({ call, bot, onOpen }: { call: Call; bot: Bot; onOpen: () => void }) {
  const t = useTranslate();
  const now = useNow(true);
  const line =
    call.direction === 'in'
      ? {
          de: `${bot.name} spricht mit ${call.counterpart}`,
          en: `${bot.name} is talking to ${call.counterpart}`,
        }
      : {
          de: `${bot.name} telefoniert mit ${call.counterpart}`,
          en: `${bot.name} is on a call with ${call.counterpart}`,
        };
  return (
    <div class="ch-livebar" role="status">
      <BotAvatar bot={bot} size={26} rings />
      <span class="ch-livebar__text">{t(line)}</span>
      <span class="ch-meter" aria-hidden="true">
        <i />
        <i />
        <i />
        <i />
      </span>
      <span class="ch-livebar__time">
        <LiveDot /> {formatDuration(elapsedSeconds(call.startedAt, now))}
      </span>
      <button type="button" class="m-btn m-btn--outline m-btn--sm" onClick={onOpen}>
        {t(texts.details)}
      </button>
    </div>
  );
}

function Introduction({ chat, bots }: { chat: Chat; bots: Bot[] }) {
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const bot = bots[0];
  const hasComputer = useSelect((s) =>
    bot && bot.computerId ? Boolean(findById(s.computers, bot.computerId)) : false,
  );
  if (chat.kind === 'group') {
    if (bots.length === 0) return <p class="ch-intro">{t(texts.noBotInGroup)}</p>;
    const text = bots.length === 1 ? texts.oneBotInGroup : texts.botsInGroup;
    return <p class="ch-intro">{t(fill(text, { bot: bots[0].name }))}</p>;
  }
  if (chat.kind !== 'bot' || !bot) return null;
  const model = bot.model?.name ?? '';
  const abilities = [
    readModelId(model).provider === 'anthropic'
      ? t(texts.thinksClaude)
      : t(fill(texts.thinksModel, { model: modelDisplayName(model, lang) })),
  ];
  if (hasComputer) abilities.push(t(texts.runsCommands));
  if (bot.phone?.number) abilities.push(t(fill(texts.calls, { number: bot.phone.number })));
  return (
    <div class="ch-intro ch-intro--bot">
      <BotAvatar bot={bot} size={56} />
      <h2 class="ch-intro__title">{t(fill(texts.firstTask, { name: bot.name }))}</h2>
      <p class="ch-intro__body">{`${bot.name} ${abilities.join(', ')}.`}</p>
    </div>
  );
}

function Header(props: {
  chat: Chat;
  bots: Bot[];
  people: number;
  wide: boolean;
  narrow: boolean;
  onDetails: () => void;
}) {
  const { chat, bots, people, wide, narrow } = props;
  const t = useTranslate();
  const bot = chat.kind === 'bot' ? bots[0] : undefined;
  let sub = '';
  if (bot) sub = [t(bot.role), t(bot.statusText)].filter(Boolean).join(' · ');
  else if (chat.topic && t(chat.topic)) sub = t(chat.topic);
  else sub = t(membersLine(people, bots.length));
  return (
    <header class="ch-head">
      {narrow ? (
        <a class="ch-head__back" href="/chats" onClick={linkClick('/chats')}>
          <BackIcon size={16} />
          <span>{t(texts.backToChats)}</span>
        </a>
      ) : null}
      <span class={`ch-head__avatar${bot ? ' ch-head__avatar--bot' : ''}`}>
        {bot ? <BotAvatar bot={bot} size={36} rings /> : <GroupIcon size={22} />}
      </span>
      <div class="ch-head__text">
        <h1 class="ch-head__title">{t(chat.title)}</h1>
        <p class={`ch-head__sub${bot ? ` ch-status--${bot.status ?? 'idle'}` : ''}`}>{sub}</p>
      </div>
      <div class="ch-head__aside">
        {chat.kind === 'group' ? (
          <span class="ch-head__bots">
            {bots.slice(0, 5).map((b) => (
              <BotAvatar key={b.id} bot={b} size={24} />
            ))}
          </span>
        ) : null}
        {bot ? (
          <a
            class="m-btn m-btn--ghost m-btn--sm"
            href={`/bots/${encodeURIComponent(bot.id)}`}
            onClick={linkClick(`/bots/${encodeURIComponent(bot.id)}`)}
          >
            {t(texts.profile)}
          </a>
        ) : null}
        {wide ? null : (
          <IconButton label={t(texts.showDetails)} onClick={props.onDetails}>
            <PanelIcon size={18} />
          </IconButton>
        )}
      </div>
    </header>
  );
}

interface ScreenState {
  chatId: string;
  draft: string;
  paging: Paging;
}

export function ChatScreen({ params }: ScreenProps) {
  const chatId = params.id ?? '';
  const chat = useSelect((s) => findById(s.chats, chatId));
  if (!chat) return <Missing />;
  return <OpenChat chat={chat} />;
}

function OpenChat({ chat }: { chat: Chat }) {
  const t = useTranslate();
  const chatId = chat.id;
  const messages = useSelect((s) => s.messages.ofChat(chatId));
  const parts = useSelect((s) => chatParts(s, chat), sameParts);
  const liveBot = parts.liveCall
    ? parts.bots.find((b) => b.id === parts.liveCall?.botId)
    : undefined;
  const liveCallBot = useSelect((s) =>
    parts.liveCall && !liveBot ? findById(s.bots, parts.liveCall.botId) : liveBot,
  );
  const wide = useMedia(WIDE_QUERY);
  const narrow = useMedia(NARROW_QUERY);
  const [screen, setScreen] = useState<ScreenState>({ chatId, draft: '', paging: 'idle' });
  const [openCall, setOpenCall] = useState<string | null>(null);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const [picked, setPicked] = useState<{ chatId: string; pane: Pane } | null>(null);
  const [groupOpen, setGroupOpen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const composer = useRef<HTMLTextAreaElement | null>(null);

  // Draft and paging belong to one chat; another chat starts afresh.
  const current =
    screen.chatId === chatId ? screen : { chatId, draft: '', paging: 'idle' as Paging };
  useEffect(() => {
    setScreen((s) => (s.chatId === chatId ? s : { chatId, draft: '', paging: 'idle' }));
    setOpenCall(null);
    setDetailsOpen(false);
    setGroupOpen(false);
  }, [chatId]);

  useEffect(() => markChatRead(chatId), [chatId, messages.length]);

  const setDraft = (draft: string) =>
    setScreen((s) => ({ ...(s.chatId === chatId ? s : current), draft }));
  const setPaging = (paging: Paging) =>
    setScreen((s) => (s.chatId === chatId ? { ...s, paging } : s));

  // Stable across renders, so rows that did not change skip rendering while a reply streams.
  const latest = useRef({ chat, bots: parts.bots, setDraft });
  latest.current = { chat, bots: parts.bots, setDraft };
  const onDifferently = useCallback((message: ApprovalMessage) => {
    const { chat: shown, bots, setDraft: put } = latest.current;
    const asking = bots.find((b) => b.id === message.author);
    put(shown.kind === 'group' && asking ? `@${asking.name} ` : '');
    composer.current?.focus();
  }, []);

  const label =
    chat.kind === 'group'
      ? t({
          de: `Nachricht an ${chat.title.de}, @ für einen Bot`,
          en: `Message ${chat.title.en}, @ for a bot`,
        })
      : t({ de: `Nachricht an ${chat.title.de}`, en: `Message ${chat.title.en}` });

  const details = (
    <DetailsPanel
      chat={chat}
      bots={parts.bots}
      pane={picked?.chatId === chatId ? picked.pane : null}
      setPane={(pane) => setPicked({ chatId, pane })}
      onOpenCall={setOpenCall}
      onEditGroup={() => setGroupOpen(true)}
      onDeleteGroup={() => setDeleteOpen(true)}
    />
  );

  return (
    <div class="ch-screen">
      <div class="ch-main">
        <Header
          chat={chat}
          bots={parts.bots}
          people={parts.people}
          wide={wide}
          narrow={narrow}
          onDetails={() => setDetailsOpen(true)}
        />
        {parts.liveCall && liveCallBot ? (
          <LiveBar
            call={parts.liveCall}
            bot={liveCallBot}
            onOpen={() => setOpenCall(parts.liveCall?.id ?? null)}
          />
        ) : null}
        {messages.length ? (
          <MessageList
            chatId={chatId}
            messages={messages}
            paging={current.paging}
            setPaging={setPaging}
            onDifferently={onDifferently}
            onOpenCall={setOpenCall}
          />
        ) : (
          <div class="ch-list ch-list--empty">
            <Introduction chat={chat} bots={parts.bots} />
          </div>
        )}
        {parts.working.length ? (
          <div class="ch-working" aria-live="polite">
            {parts.working.map((b) => (
              <span key={b.id} class="ch-working__bot">
                <BotAvatar bot={b} size={18} />
                <span class="ch-working__name">{b.name}</span>
                <span class="ch-working__text">{t(b.statusText)}</span>
              </span>
            ))}
          </div>
        ) : null}
        <Composer
          chatId={chatId}
          label={label}
          mentionable={chat.kind === 'group' ? parts.bots : []}
          draft={current.draft}
          setDraft={setDraft}
          onSend={(text) => void sendMessage(chatId, text)}
          focusRef={composer}
        />
      </div>
      {wide ? (
        <aside class="ch-details" aria-label={t(texts.details)}>
          {details}
        </aside>
      ) : (
        <Sheet
          open={detailsOpen}
          width={420}
          title={t(chat.title)}
          onClose={() => setDetailsOpen(false)}
        >
          {details}
        </Sheet>
      )}
      <CallSheet callId={openCall} onClose={() => setOpenCall(null)} />
      {chat.kind === 'group' ? (
        <>
          <GroupSheet open={groupOpen} group={chat} onClose={() => setGroupOpen(false)} />
          <DeleteGroupDialog chat={chat} open={deleteOpen} onClose={() => setDeleteOpen(false)} />
        </>
      ) : null}
    </div>
  );
}
