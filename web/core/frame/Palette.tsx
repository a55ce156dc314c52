// The command palette: one field, a filtered list of actions, bots, chats,
// workspaces and places, run with the keyboard or the pointer.
import { Fragment } from 'preact';
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Portal } from '../ui/portal';
import { BotAvatar, PersonAvatar } from '../avatars';
import { resolvesDark, setLang, setTheme } from '../prefs';
import { botLink, findById, get, isAdmin, useSelect } from '../store';
import { textIn } from '../text';
import { ArrowIcon, BoltIcon, GroupIcon, TeamIcon } from '../ui/icons';
import { navigate } from './nav';
import {
  filterEntries,
  groupTitles,
  paletteEntries,
  paletteTexts,
  type PaletteEntry,
} from './palette-entries';
import { signOut, switchTo } from './session';

function EntryIcon({ entry }: { entry: PaletteEntry }) {
  const icon = entry.icon;
  if (icon.kind === 'bot') {
    const bot = findById(get().bots, icon.botId);
    if (bot) return <BotAvatar bot={bot} size={22} />;
  }
  if (icon.kind === 'person') {
    const person = findById(get().people, icon.personId);
    if (person) return <PersonAvatar person={person} size={22} />;
  }
  const Icon =
    icon.kind === 'action'
      ? BoltIcon
      : icon.kind === 'workspace'
        ? TeamIcon
        : icon.kind === 'goto'
          ? ArrowIcon
          : GroupIcon;
  return (
    <span class="mf-pal__icon">
      <Icon size={16} />
    </span>
  );
}

export function Palette({ open, onClose }: { open: boolean; onClose: () => void }) {
  const lang = useSelect((s) => s.lang);
  const theme = useSelect((s) => s.theme);
  const admin = useSelect(isAdmin);
  const me = useSelect((s) => s.me);
  const bots = useSelect((s) => s.bots);
  const chats = useSelect((s) => s.chats);
  const people = useSelect((s) => s.people);
  const workspaces = useSelect((s) => s.workspaces);
  const current = useSelect((s) => s.workspace?.id ?? null);
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const returnFocus = useRef<HTMLElement | null>(null);
  const listId = useId();
  const optionId = (index: number) => `${listId}-${index}`;

  // Built only while open: a big workspace has a thousand chats, and the frame renders often.
  const entries = useMemo(
    () =>
      !open
        ? []
        : paletteEntries(
            {
              lang,
              isAdmin: admin,
              shownDark: resolvesDark(theme),
              me,
              bots,
              chats,
              people,
              workspaces,
              currentWorkspaceId: current,
              botLink: (id) => botLink(get(), id),
            },
            {
              go: navigate,
              setTheme,
              setLang,
              signOut,
              switchWorkspace: switchTo,
            },
          ),
    [open, lang, admin, theme, me, bots, chats, people, workspaces, current],
  );
  const shown = useMemo(() => filterEntries(entries, query, lang), [entries, query, lang]);

  // Opening empties the query, selects the first entry and focuses the field.
  useLayoutEffect(() => {
    if (!open) return;
    returnFocus.current = document.activeElement as HTMLElement | null;
    setQuery('');
    setSelected(0);
    input.current?.focus();
    return () => returnFocus.current?.focus?.();
  }, [open]);

  useEffect(() => {
    list.current
      ?.querySelector<HTMLElement>(`[id="${optionId(selected)}"]`)
      ?.scrollIntoView?.({ block: 'nearest' });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selected, open]);

  if (!open) return null;

  const run = (entry: PaletteEntry | undefined) => {
    if (!entry) return;
    onClose();
    entry.run();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setSelected((i) => Math.min(i + 1, shown.length - 1));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setSelected((i) => Math.max(i - 1, 0));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      run(shown[selected]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (event.key === 'Tab') {
      // The field is the palette's only stop; the list is driven by the arrow keys.
      event.preventDefault();
    }
  };

  const t = (text: { de: string; en: string }) => textIn(lang, text);
  return (
    <Portal>
      <div class="m-layer mf-pal-layer">
        <button
          type="button"
          class="m-backdrop"
          tabIndex={-1}
          aria-label={t({ de: 'Schließen', en: 'Close' })}
          onClick={onClose}
        />
        <div class="mf-pal" role="dialog" aria-modal="true" aria-label={t(paletteTexts.dialog)}>
          <div class="mf-pal__field">
            <input
              ref={input}
              class="mf-pal__input"
              type="text"
              role="combobox"
              aria-expanded="true"
              aria-controls={listId}
              aria-autocomplete="list"
              aria-activedescendant={shown.length ? optionId(selected) : undefined}
              aria-label={t(paletteTexts.dialog)}
              placeholder={t(paletteTexts.placeholder)}
              autocomplete="off"
              spellcheck={false}
              value={query}
              onInput={(event) => {
                setQuery(event.currentTarget.value);
                setSelected(0);
              }}
              onKeyDown={onKeyDown}
            />
          </div>
          <div
            class="mf-pal__list"
            id={listId}
            role="listbox"
            ref={list}
            aria-label={t(paletteTexts.dialog)}
          >
            {shown.length === 0 ? (
              <p class="mf-pal__empty">{t(paletteTexts.nothing)}</p>
            ) : (
              shown.map((entry, index) => {
                const heading = index === 0 || shown[index - 1].group !== entry.group;
                return (
                  <Fragment key={entry.key}>
                    {heading ? (
                      <div class="mf-pal__heading" role="presentation">
                        {t(groupTitles[entry.group])}
                      </div>
                    ) : null}
                    <div
                      id={optionId(index)}
                      role="option"
                      aria-selected={index === selected}
                      class="mf-pal__option"
                      onMouseMove={() => index !== selected && setSelected(index)}
                      onMouseDown={(event) => event.preventDefault()}
                      onClick={() => run(entry)}
                    >
                      <EntryIcon entry={entry} />
                      <span class="mf-pal__label">{t(entry.label)}</span>
                      {entry.hint ? <span class="mf-pal__hint">{t(entry.hint)}</span> : null}
                    </div>
                  </Fragment>
                );
              })
            )}
          </div>
        </div>
      </div>
    </Portal>
  );
}
