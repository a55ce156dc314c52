// One chat in the sidebar: who it is with, its title, a live dot and the unread count.
import { BotAvatar, PersonAvatar } from '../avatars';
import { findById } from '../store';
import type { Bot, Chat, Lang, Person } from '../store/types';
import { textIn } from '../text';
import { CountBadge, LiveDot } from '../ui';
import { GroupIcon } from '../ui/icons';
import { linkClick } from './nav';

export interface Directory {
  me: string;
  bots: readonly Bot[];
  people: readonly Person[];
  lang: Lang;
}

/** A group symbol for groups, else the first member who is not me. */
export function ChatFace({ chat, dir, size = 22 }: { chat: Chat; dir: Directory; size?: number }) {
  const other = chat.kind === 'group' ? undefined : chat.members.find((id) => id !== dir.me);
  const bot = other ? findById(dir.bots, other) : undefined;
  if (bot) return <BotAvatar bot={bot} size={size} />;
  const person = other ? findById(dir.people, other) : undefined;
  if (person) return <PersonAvatar person={person} size={size} />;
  return (
    <span class="mf-face-icon" style={{ width: `${size}px`, height: `${size}px` }}>
      <GroupIcon size={Math.round(size * 0.7)} />
    </span>
  );
}

export function ChatRow({ chat, current, dir }: { chat: Chat; current: boolean; dir: Directory }) {
  const live = chat.members.some((id) => findById(dir.bots, id)?.status === 'live');
  const href = `/chat/${encodeURIComponent(chat.id)}`;
  return (
    <a
      class="mf-row"
      href={href}
      aria-current={current ? 'page' : undefined}
      onClick={linkClick(href)}
    >
      <ChatFace chat={chat} dir={dir} />
      <span class="mf-row__label">{textIn(dir.lang, chat.title)}</span>
      {live ? <LiveDot /> : null}
      <CountBadge count={chat.unread} tone="muted" />
    </a>
  );
}
