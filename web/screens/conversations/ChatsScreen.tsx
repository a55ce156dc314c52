// The chats list at /chats: every chat, the most recently active first, with its last
// message; below it a new group and a new bot.
import { useState } from 'preact/hooks';
import { ChatFace } from '../../core/frame/ChatRow';
import { linkClick, navigate } from '../../core/frame/nav';
import { shallowEqual, useSelect } from '../../core/store';
import { textIn } from '../../core/text';
import {
  Button,
  CountBadge,
  EmptyState,
  LiveDot,
  Page,
  PageHeader,
  WindowedList,
} from '../../core/ui';
import { ChatsIcon } from '../../core/ui/icons';
import { selectChatListRows, type ChatListRow } from './chats-model';
import { GroupSheet } from './group-sheet';
import './chats-list.css';

export const chatsTexts = {
  title: { de: 'Chats', en: 'Chats' },
  emptyTitle: { de: 'Noch keine Chats', en: 'No chats yet' },
  emptyBody: {
    de: 'Jeder Bot bekommt einen eigenen Chat. Leg den ersten an.',
    en: 'Every bot gets its own chat. Create the first one.',
  },
  firstBot: { de: 'Ersten Bot anlegen', en: 'Create a first bot' },
  newGroup: { de: 'Neue Gruppe', en: 'New group' },
  newBot: { de: 'Neuer Bot', en: 'New bot' },
};

// A row is two lines beside a 36 px face, with a line between rows.
const ROW_PITCH = 61;

function Row({ row, dir }: { row: ChatListRow; dir: Parameters<typeof ChatFace>[0]['dir'] }) {
  const { chat } = row;
  const href = `/chat/${encodeURIComponent(chat.id)}`;
  const t = (text: { de: string; en: string }) => textIn(dir.lang, text);
  return (
    <a class="cl-row" href={href} onClick={linkClick(href)} data-chat={chat.id}>
      <ChatFace chat={chat} dir={dir} size={36} />
      <span class="cl-row__main">
        <span class="cl-row__top">
          <span class={chat.unread > 0 ? 'cl-row__title cl-row__title--unread' : 'cl-row__title'}>
            {t(chat.title)}
          </span>
          {row.live ? <LiveDot /> : null}
          <span class="cl-row__at">{row.at}</span>
        </span>
        <span class="cl-row__bottom">
          <span class="cl-row__preview">
            {row.author ? `${row.author}: ` : ''}
            {t(row.preview)}
          </span>
          <CountBadge count={chat.unread} tone="muted" />
        </span>
      </span>
    </a>
  );
}

export function ChatsScreen() {
  const lang = useSelect((s) => s.lang);
  const dir = useSelect(
    (s) => ({ me: s.me, bots: s.bots, people: s.people, lang: s.lang }),
    shallowEqual,
  );
  const rows = useSelect(selectChatListRows);
  const [creating, setCreating] = useState(false);
  const t = (text: { de: string; en: string }) => textIn(lang, text);
  const goNewBot = linkClick('/bots/new');

  return (
    <Page width={760}>
      <PageHeader title={t(chatsTexts.title)} />
      {rows.length === 0 ? (
        <EmptyState
          icon={<ChatsIcon size={28} />}
          title={t(chatsTexts.emptyTitle)}
          body={t(chatsTexts.emptyBody)}
          action={
            <a class="cl-link" href="/bots/new" onClick={goNewBot}>
              {t(chatsTexts.firstBot)}
            </a>
          }
        />
      ) : (
        <>
          <WindowedList
            class="cl-list"
            label={t(chatsTexts.title)}
            count={rows.length}
            pitch={ROW_PITCH}
            rowKey={(i) => rows[i].chat.id}
            row={(i) => <Row row={rows[i]} dir={dir} />}
          />
          <div class="cl-actions">
            <Button variant="outline" onClick={() => setCreating(true)}>
              {t(chatsTexts.newGroup)}
            </Button>
            <a class="cl-link" href="/bots/new" onClick={goNewBot}>
              {t(chatsTexts.newBot)}
            </a>
          </div>
        </>
      )}
      <GroupSheet
        open={creating}
        onClose={() => setCreating(false)}
        onCreated={(id) => navigate(`/chat/${encodeURIComponent(id)}`)}
      />
    </Page>
  );
}
