// The scrolling list of one chat's messages: follows its end by the scrolling rules, pages
// back through older history keeping the view on the same message, and renders only the
// newest part of a long history until the person scrolls up to the rest.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { get, useSelect } from '../../core/store';
import { findById } from '../../core/store/id-index';
import type { ApprovalMessage, Message } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { Button } from '../../core/ui';
import { MessageRow } from './MessageRow';
import { loadOlderMessages, PAGE_SIZE } from './operations';
import { messageSize, NEAR_END_PX, scrollMove, type ListEnd, type Viewport } from './scrolling';
import { texts } from './texts';

export type Paging = 'idle' | 'loading' | 'end';

/** Rows rendered at first, and added each time the person nears the top of what is shown. */
const WINDOW = 150;
/** Distance from the top, in pixels, at which more rows are rendered. */
const NEAR_TOP_PX = 600;
/** The least height of a row (a compact one-line text), in pixels. */
const MIN_ROW_PX = 20;
/** The least height of a row that shows its author: its top padding and the 32 px avatar. */
const MIN_AUTHORED_ROW_PX = 46;
/** Rows beyond those that fill the window, rendered with the first frame of a chat. */
const FIRST_MARGIN = 3;

/**
 * Rows rendered for the first frame of a chat: from its end, as many as the window's height
 * holds at each row's least height, so that frame needs no more work than it shows; the rest
 * of the window follows on the next frame.
 */
function firstRows(messages: readonly Message[], windowHeight: number): number {
  let height = 0;
  let count = 0;
  for (let i = messages.length - 1; i >= 0 && count < WINDOW && height < windowHeight; i--) {
    const message = messages[i];
    const authored = message.author !== 'system' && !isCompact(messages[i - 1], message);
    height += authored ? MIN_AUTHORED_ROW_PX : MIN_ROW_PX;
    count++;
  }
  return Math.min(WINDOW, count + FIRST_MARGIN);
}

/** Compact rows follow a text of the same author. */
export function isCompact(previous: Message | undefined, message: Message): boolean {
  return (
    previous !== undefined &&
    previous.author === message.author &&
    previous.kind === 'text' &&
    message.kind === 'text'
  );
}

export function MessageList(props: {
  chatId: string;
  messages: readonly Message[];
  paging: Paging;
  setPaging: (p: Paging) => void;
  onDifferently: (m: ApprovalMessage) => void;
  onOpenCall: (id: string) => void;
}) {
  const { chatId, messages, paging, setPaging } = props;
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const bots = useSelect((s) => s.bots);
  const people = useSelect((s) => s.people);
  const box = useRef<HTMLDivElement>(null);
  // The viewport as last seen before the latest change (scroll events and renders keep it).
  const seen = useRef<Viewport>({ scrollTop: 0, scrollHeight: 0, clientHeight: 0 });
  const shownEnd = useRef<ListEnd | null>(null);
  // The first rendered message, by id, so that neither new messages at the end nor history
  // put in front shift what is rendered; a change of it renders again.
  const firstShown = useRef<{ chatId: string; id: string } | null>(null);
  const [, rerender] = useState(0);
  const growFrom = useRef<number | null>(null);
  // The chat whose whole first window is rendered; until then only its first rows are.
  const filled = useRef<string | null>(null);
  // The frame that lands a newly shown chat at its end; while it is pending, nothing reads
  // the layout, so the first frame lays the rows out once.
  const landing = useRef(0);
  const filling = useRef(0);
  const current = useRef({ chatId, messages });
  current.current = { chatId, messages };

  // A chat that fits the window renders whole at once, so its paging button shows at once.
  const rows =
    filled.current === chatId || messages.length <= WINDOW
      ? WINDOW
      : firstRows(messages, window.innerHeight);
  let start = Math.max(0, messages.length - rows);
  const pinned = firstShown.current;
  if (pinned && pinned.chatId === chatId) {
    const at = messages.findIndex((m) => m.id === pinned.id);
    if (at >= 0) start = Math.min(at, start);
  }
  if (messages[start]) firstShown.current = { chatId, id: messages[start].id };
  const shown = start > 0 ? messages.slice(start) : messages;

  // Whether the list is following its end: a smooth scroll under way still counts as being
  // at the end, until the person scrolls up themselves.
  const following = useRef(true);
  const remember = () => {
    const el = box.current;
    if (!el) return;
    const now = {
      scrollTop: el.scrollTop,
      scrollHeight: el.scrollHeight,
      clientHeight: el.clientHeight,
    };
    if (now.scrollTop < seen.current.scrollTop - 1) following.current = false;
    if (now.scrollHeight - now.scrollTop - now.clientHeight <= NEAR_END_PX)
      following.current = true;
    seen.current = now;
  };

  const last = messages[messages.length - 1];
  const end: ListEnd = {
    chatId,
    lastId: last?.id ?? null,
    lastSize: last ? messageSize(last) : 0,
  };

  // The rest of the first window, once the chat's first frame is out; the view stays put.
  const fill = () => {
    filling.current = 0;
    const el = box.current;
    const { chatId: id, messages: all } = current.current;
    if (!el || filled.current === id) return;
    filled.current = id;
    const from = all[Math.max(0, all.length - WINDOW)];
    if (!from) return;
    const first = firstShown.current;
    if (
      first &&
      first.chatId === id &&
      all.findIndex((m) => m.id === first.id) <= all.indexOf(from)
    )
      return;
    growFrom.current = el.scrollHeight;
    firstShown.current = { chatId: id, id: from.id };
    rerender((n) => n + 1);
  };

  const land = () => {
    landing.current = 0;
    const el = box.current;
    if (!el) return;
    el.scrollTop = el.scrollHeight;
    remember();
    if (filled.current !== current.current.chatId)
      filling.current = requestAnimationFrame(() => fill());
  };

  useEffect(
    () => () => {
      cancelAnimationFrame(landing.current);
      cancelAnimationFrame(filling.current);
    },
    [],
  );

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    // Rows added above by scrolling up: keep the view where it was.
    if (growFrom.current !== null) {
      el.scrollTop += el.scrollHeight - growFrom.current;
      growFrom.current = null;
    }
    const before = following.current
      ? { ...seen.current, scrollTop: seen.current.scrollHeight - seen.current.clientHeight }
      : seen.current;
    const move = scrollMove(shownEnd.current, end, before);
    if (move !== 'none') following.current = true;
    shownEnd.current = end;
    if (move === 'instant') {
      // Another chat: land at its end in the next frame, where its layout is done anyway.
      cancelAnimationFrame(landing.current);
      cancelAnimationFrame(filling.current);
      landing.current = requestAnimationFrame(land);
    }
    // Until then the landing decides where the view goes.
    if (landing.current) return;
    if (move === 'smooth') el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
    remember();
  });

  const onScroll = () => {
    remember();
    const el = box.current;
    if (!el || start === 0 || el.scrollTop > NEAR_TOP_PX) return;
    const next = messages[Math.max(0, start - WINDOW)];
    growFrom.current = el.scrollHeight;
    firstShown.current = { chatId, id: next.id };
    rerender((n) => n + 1);
  };

  const pageBack = async () => {
    const el = box.current;
    setPaging('loading');
    const heightBefore = el?.scrollHeight ?? 0;
    const added = await loadOlderMessages(chatId);
    setPaging(added < PAGE_SIZE ? 'end' : 'idle');
    // Everything held is shown now; the next frame moves the view by what was added above.
    const first = get().messages.ofChat(chatId)[0];
    if (first) firstShown.current = { chatId, id: first.id };
    rerender((n) => n + 1);
    requestAnimationFrame(() => {
      const now = box.current;
      if (now) now.scrollTop += now.scrollHeight - heightBefore;
      remember();
    });
  };

  // Everything above the window must be rendered before the paging button can show.
  const showPaging = messages.length >= PAGE_SIZE && paging !== 'end' && start === 0;
  return (
    <div
      ref={box}
      class="ch-list"
      onScroll={onScroll}
      role="log"
      aria-label={t(texts.messages)}
      tabIndex={0}
    >
      {showPaging ? (
        <div class="ch-list__older">
          <Button
            size="sm"
            variant="ghost"
            disabled={paging === 'loading'}
            onClick={() => void pageBack()}
          >
            {t(paging === 'loading' ? texts.loading : texts.loadOlder)}
          </Button>
        </div>
      ) : null}
      {shown.map((message, i) => {
        const bot = findById(bots, message.author);
        return (
          <MessageRow
            key={message.id}
            message={message}
            compact={isCompact(i > 0 ? shown[i - 1] : messages[start - 1], message)}
            bot={bot}
            person={bot ? undefined : findById(people, message.author)}
            bots={bots}
            lang={lang}
            onDifferently={props.onDifferently}
            onOpenCall={props.onOpenCall}
          />
        );
      })}
    </div>
  );
}
