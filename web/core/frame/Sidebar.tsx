// The wide layout's sidebar: workspace menu, search, pinned bots, navigation,
// groups, direct chats and the person menu.
import { useState } from 'preact/hooks';
import { openBotChat } from '../../screens/conversations';
import { BotAvatar, PersonAvatar } from '../avatars';
import { botLink, findById, pendingApprovals, shallowEqual, useSelect } from '../store';
import type { Bot, Theme } from '../store/types';
import { roleLabel, textIn, type Bilingual } from '../text';
import {
  CountBadge,
  IconButton,
  LiveDot,
  Menu,
  MenuDivider,
  MenuHeading,
  MenuItem,
  WindowedList,
} from '../ui';
import { setLang, setTheme } from '../prefs';
import { signOut, switchTo } from './session';
import { ChatRow, type Directory } from './ChatRow';
import { ChevronIcon, PlusIcon, SearchIcon } from '../ui/icons';
import { linkClick, navigate } from './nav';
import {
  isCurrent,
  liveCallCount,
  navLinks,
  pinnedBots,
  shortcutHint,
  sidebarChats,
  workspaceCounts,
  workspaceInitial,
} from './sidebar-model';
import { frameTexts } from './texts';

// Sidebar rows are one line (see .mf-row) one pixel apart, so long lists are windowed by pitch.
const ROW_GAP = 1;
const ROW_PITCH = 34 + ROW_GAP;

// Where the chat lists start, as frame.css lays the sidebar out, so the first frame mounts
// only rows that may show: the search block above the scroll area, the scroll area's top
// padding, the pinned tiles (two to a line), the gap between sections and a group's heading.
const TOP_BLOCK = 115;
const SCROLL_PAD = 4;
const PIN_LINE = 55;
const PIN_GAP = 6;
const SECTION_GAP = 14;
const GROUP_HEAD = 28 + ROW_GAP;

/** About where the groups list and the direct list start below the window's top. */
export function chatListOffsets(pinned: number, navRows: number, groups: number) {
  const pinLines = Math.ceil(pinned / 2);
  const pins = pinLines ? pinLines * PIN_LINE + (pinLines - 1) * PIN_GAP + SECTION_GAP : 0;
  const nav = navRows * ROW_PITCH - ROW_GAP;
  const groupsTop = TOP_BLOCK + SCROLL_PAD + pins + nav + SECTION_GAP + GROUP_HEAD;
  const groupRows = groups ? groups * ROW_PITCH - ROW_GAP : 34;
  return { groups: groupsTop, direct: groupsTop + groupRows + SECTION_GAP + GROUP_HEAD };
}

function useT() {
  const lang = useSelect((s) => s.lang);
  return { lang, t: (text: Bilingual | string) => textIn(lang, text) };
}

function WorkspaceMenu() {
  const { t } = useT();
  const workspace = useSelect((s) => s.workspace);
  const workspaces = useSelect((s) => s.workspaces);
  const counts = useSelect((s) => [s.people.length, s.bots.length] as const, shallowEqual);
  const name = workspace?.name ?? '';
  return (
    <Menu
      label={t(frameTexts.workspaces)}
      trigger={({ toggle, buttonProps }) => (
        <button type="button" class="mf-ws" onClick={toggle} {...buttonProps}>
          <span class="mf-ws__initial" aria-hidden="true">
            {workspaceInitial(name)}
          </span>
          <span class="mf-ws__text">
            <span class="mf-ws__name">{name}</span>
            <span class="mf-ws__counts">{t(workspaceCounts(counts[0], counts[1]))}</span>
          </span>
          <ChevronIcon size={16} />
        </button>
      )}
    >
      <MenuHeading>{t(frameTexts.workspaces)}</MenuHeading>
      {workspaces.map((ws) => (
        <MenuItem
          key={ws.id}
          checked={ws.id === workspace?.id}
          onSelect={() => {
            if (ws.id !== workspace?.id) switchTo(ws.id);
          }}
        >
          <span class="mf-menu-two">
            <span>{ws.name}</span>
            <span class="mf-menu-two__hint">{t(roleLabel(ws.role))}</span>
          </span>
        </MenuItem>
      ))}
      <MenuDivider />
      <MenuItem onSelect={() => navigate('/team?join=1')}>{t(frameTexts.enterInvite)}</MenuItem>
    </Menu>
  );
}

function PinnedBots({ bots, lang }: { bots: Bot[]; lang: 'de' | 'en' }) {
  const links = useSelect((s) => bots.map((bot) => botLink(s, bot.id)), shallowEqual);
  if (bots.length === 0) return null;
  return (
    <div class="mf-pinned">
      {bots.map((bot, index) => (
        <a
          key={bot.id}
          href={links[index]}
          class={`mf-pin${bot.status === 'live' ? ' mf-pin--live' : ''}`}
          onClick={linkClick(links[index])}
        >
          <BotAvatar bot={bot} size={30} rings={bot.status === 'live'} />
          <span class="mf-pin__text">
            <span class="mf-pin__name">{bot.name}</span>
            <span class={`mf-pin__status m-status--${bot.status ?? 'idle'}`}>
              {textIn(lang, bot.statusText)}
            </span>
          </span>
        </a>
      ))}
    </div>
  );
}

function NavList({ path }: { path: string }) {
  const { t } = useT();
  const approvals = useSelect((s) => pendingApprovals(s).length);
  const liveCalls = useSelect(liveCallCount);
  return (
    <nav class="mf-nav" aria-label={t(frameTexts.navigation)}>
      {navLinks.map((link) => {
        const current = isCurrent(path, link.target);
        const Icon = link.icon;
        return (
          <a
            key={link.target}
            href={link.target}
            class="mf-row mf-row--nav"
            aria-current={current ? 'page' : undefined}
            onClick={linkClick(link.target)}
          >
            <span class="mf-row__icon">{Icon ? <Icon /> : null}</span>
            <span class="mf-row__label">{t(link.label)}</span>
            {link.badge === 'approvals' ? <CountBadge count={approvals} /> : null}
            {link.badge === 'calls' && liveCalls > 0 ? (
              <span class="mf-live-count">
                <LiveDot />
                {liveCalls}
              </span>
            ) : null}
          </a>
        );
      })}
    </nav>
  );
}

function BotChatButton({ bot, lang }: { bot: Bot; lang: 'de' | 'en' }) {
  const [busy, setBusy] = useState(false);
  const open = async () => {
    setBusy(true);
    const chatId = await openBotChat(bot.id);
    setBusy(false);
    if (chatId) navigate(`/chat/${encodeURIComponent(chatId)}`);
  };
  return (
    <button type="button" class="mf-row mf-row--bot" disabled={busy} onClick={() => void open()}>
      <BotAvatar bot={bot} size={22} />
      <span class="mf-row__label">{bot.name}</span>
      <span class="mf-row__hint">{textIn(lang, bot.statusText)}</span>
    </button>
  );
}

function PersonMenu() {
  const { t, lang } = useT();
  const me = useSelect((s) => findById(s.people, s.me));
  const theme = useSelect((s) => s.theme);
  if (!me) return null;
  const themes: { value: Theme; label: Bilingual }[] = [
    { value: 'system', label: frameTexts.themeSystem },
    { value: 'light', label: frameTexts.themeLight },
    { value: 'dark', label: frameTexts.themeDark },
  ];
  return (
    <Menu
      side="top"
      label={me.name}
      trigger={({ toggle, buttonProps }) => (
        <button type="button" class="mf-me" onClick={toggle} {...buttonProps}>
          <PersonAvatar person={me} size={30} />
          <span class="mf-me__text">
            <span class="mf-me__name">{me.name}</span>
            <span class="mf-me__sub">{me.email || t(roleLabel(me.role))}</span>
          </span>
          <ChevronIcon size={16} />
        </button>
      )}
    >
      <MenuHeading>{t(frameTexts.appearance)}</MenuHeading>
      {themes.map((option) => (
        <MenuItem
          key={option.value}
          checked={theme === option.value}
          onSelect={() => setTheme(option.value)}
        >
          {t(option.label)}
        </MenuItem>
      ))}
      <MenuDivider />
      <MenuItem onSelect={() => setLang(lang === 'de' ? 'en' : 'de')}>
        {lang === 'de' ? 'English' : 'Deutsch'}
      </MenuItem>
      <MenuItem onSelect={() => navigate('/settings')}>{t(frameTexts.settings)}</MenuItem>
      <MenuDivider />
      <MenuItem onSelect={() => signOut()}>{t(frameTexts.signOut)}</MenuItem>
    </Menu>
  );
}

export function Sidebar(props: { path: string; onSearch: () => void; onNewGroup: () => void }) {
  const { path, onSearch, onNewGroup } = props;
  const { t, lang } = useT();
  const bots = useSelect((s) => s.bots);
  const people = useSelect((s) => s.people);
  const me = useSelect((s) => s.me);
  const chats = useSelect(
    sidebarChats,
    (a, b) =>
      shallowEqual(a.groups, b.groups) &&
      shallowEqual(a.direct, b.direct) &&
      shallowEqual(a.botsWithoutChat, b.botsWithoutChat),
  );
  const dir: Directory = { me, bots, people, lang };
  const pinned = pinnedBots(bots);
  const offsets = chatListOffsets(pinned.length, navLinks.length, chats.groups.length);
  const platform =
    typeof navigator === 'undefined' ? '' : navigator.platform || navigator.userAgent;
  return (
    <aside class="mf-sidebar" aria-label={t(frameTexts.sidebar)}>
      <div class="mf-sidebar__top">
        <WorkspaceMenu />
        <button type="button" class="mf-search" onClick={onSearch}>
          <SearchIcon size={16} />
          <span class="mf-search__label">{t(frameTexts.search)}</span>
          <kbd class="mf-kbd">{shortcutHint(platform)}</kbd>
        </button>
      </div>
      <div class="mf-sidebar__scroll" data-scroll-area>
        <PinnedBots bots={pinned} lang={lang} />
        <NavList path={path} />
        <div class="mf-group">
          <div class="mf-group__head">
            <h2 class="mf-group__title">{t(frameTexts.groups)}</h2>
            <IconButton label={t(frameTexts.newGroup)} class="mf-group__add" onClick={onNewGroup}>
              <PlusIcon size={15} />
            </IconButton>
          </div>
          {chats.groups.length === 0 ? (
            <button type="button" class="mf-quiet" onClick={onNewGroup}>
              {t(frameTexts.groupsEmpty)}
            </button>
          ) : (
            <WindowedList
              class="mf-group__rows"
              label={t(frameTexts.groups)}
              count={chats.groups.length}
              pitch={ROW_PITCH}
              gap={ROW_GAP}
              offset={offsets.groups}
              rowKey={(i) => chats.groups[i].id}
              row={(i) => {
                const chat = chats.groups[i];
                return (
                  <ChatRow
                    chat={chat}
                    dir={dir}
                    current={path === `/chat/${encodeURIComponent(chat.id)}`}
                  />
                );
              }}
            />
          )}
        </div>
        <div class="mf-group">
          <div class="mf-group__head">
            <h2 class="mf-group__title">{t(frameTexts.direct)}</h2>
          </div>
          <WindowedList
            class="mf-group__rows"
            label={t(frameTexts.direct)}
            count={chats.direct.length + chats.botsWithoutChat.length}
            pitch={ROW_PITCH}
            gap={ROW_GAP}
            offset={offsets.direct}
            rowKey={(i) =>
              i < chats.direct.length
                ? chats.direct[i].id
                : `bot:${chats.botsWithoutChat[i - chats.direct.length].id}`
            }
            row={(i) => {
              if (i >= chats.direct.length)
                return (
                  <BotChatButton bot={chats.botsWithoutChat[i - chats.direct.length]} lang={lang} />
                );
              const chat = chats.direct[i];
              return (
                <ChatRow
                  chat={chat}
                  dir={dir}
                  current={path === `/chat/${encodeURIComponent(chat.id)}`}
                />
              );
            }}
          />
          <a href="/bots/new" class="mf-row mf-row--new" onClick={linkClick('/bots/new')}>
            <span class="mf-row__icon">
              <PlusIcon size={16} />
            </span>
            <span class="mf-row__label">{t(frameTexts.newBot)}</span>
          </a>
        </div>
      </div>
      <div class="mf-sidebar__bottom">
        <PersonMenu />
      </div>
    </aside>
  );
}
