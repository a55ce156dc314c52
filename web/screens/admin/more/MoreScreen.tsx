// The More screen at /more: the overflow page of the narrow layout's tab bar.
import type { ComponentType } from 'preact';
import { PersonAvatar } from '../../../core/avatars';
import { signOut, switchWorkspace } from '../../../core/boot/workspace';
import { linkClick, navigate } from '../../../core/frame/nav';
import { setLang, setTheme } from '../../../core/prefs';
import { shallowEqual, useSelect } from '../../../core/store';
import type { Lang, Theme } from '../../../core/store/types';
import { roleLabel, useTranslate } from '../../../core/text';
import { Button, Page, PageHeader, Section, Segmented } from '../../../core/ui';
import {
  CheckIcon,
  ComputerIcon,
  LockIcon,
  PlugIcon,
  RoutineIcon,
  TeamIcon,
} from '../../../core/ui/icons';
import { GearIcon, LanguageIcon, MoonIcon, SignOutIcon, SunIcon } from '../icons';
import { initialOf, moreLinks, showsWorkspaceList, type MoreLinkKey } from './model';
import './more.css';

const ICONS: Record<MoreLinkKey, ComponentType<{ size?: number }>> = {
  routines: RoutineIcon,
  computers: ComputerIcon,
  integrations: PlugIcon,
  vault: LockIcon,
  team: TeamIcon,
  settings: GearIcon,
};

const texts = {
  title: { de: 'Mehr', en: 'More' },
  workspaces: { de: 'Workspaces', en: 'Workspaces' },
  current: { de: 'aktuell', en: 'current' },
  appearance: { de: 'Darstellung', en: 'Appearance' },
  language: { de: 'Sprache', en: 'Language' },
  light: { de: 'Hell', en: 'Light' },
  dark: { de: 'Dunkel', en: 'Dark' },
  signOut: { de: 'Abmelden', en: 'Sign out' },
};

function PersonCard() {
  const t = useTranslate();
  const { mine, workspace } = useSelect(
    (s) => ({ mine: s.people.find((p) => p.id === s.me), workspace: s.workspace?.name ?? '' }),
    shallowEqual,
  );
  if (!mine) return null;
  return (
    <div class="more-card">
      <PersonAvatar person={{ name: mine.name, initials: mine.initials }} size={44} />
      <div class="more-card__text">
        <div class="more-card__name">{mine.name}</div>
        <div class="more-card__line">
          {workspace} · {t(roleLabel(mine.role))}
        </div>
      </div>
    </div>
  );
}

function WorkspaceList() {
  const t = useTranslate();
  const workspaces = useSelect((s) => s.workspaces);
  const currentId = useSelect((s) => s.workspace?.id);
  const shown = useSelect(showsWorkspaceList);
  if (!shown) return null;
  return (
    <Section title={t(texts.workspaces)}>
      <ul class="more-list">
        {workspaces.map((ws) => {
          const current = ws.id === currentId;
          return (
            <li key={ws.id}>
              <button
                type="button"
                class="more-item"
                aria-current={current ? 'true' : undefined}
                onClick={() => {
                  if (current) return;
                  switchWorkspace(ws.id);
                  navigate('/');
                }}
              >
                <span class="more-item__initial" aria-hidden="true">
                  {initialOf(ws.name)}
                </span>
                <span class="more-item__text">
                  <span class="more-item__label">{ws.name}</span>
                  <span class="more-item__hint">{t(roleLabel(ws.role))}</span>
                </span>
                {current ? (
                  <span class="more-item__tick" role="img" aria-label={t(texts.current)}>
                    <CheckIcon size={16} />
                  </span>
                ) : null}
              </button>
            </li>
          );
        })}
      </ul>
    </Section>
  );
}

function Links() {
  const t = useTranslate();
  const links = useSelect(moreLinks, (a, b) => a.every((link, i) => link.hint.de === b[i].hint.de));
  return (
    <ul class="more-list more-links">
      {links.map((link) => {
        const Icon = ICONS[link.key];
        return (
          <li key={link.key}>
            <a class="more-item" href={link.path} onClick={linkClick(link.path)}>
              <span class="more-item__icon" aria-hidden="true">
                <Icon size={18} />
              </span>
              <span class="more-item__text">
                <span class="more-item__label">{t(link.label)}</span>
                <span class="more-item__hint">{t(link.hint)}</span>
              </span>
            </a>
          </li>
        );
      })}
    </ul>
  );
}

function QuickRows() {
  const t = useTranslate();
  const theme = useSelect((s) => s.theme);
  const lang = useSelect((s) => s.lang);
  return (
    <div class="more-list">
      <div class="more-row">
        <span class="more-item__icon" aria-hidden="true">
          {theme === 'dark' ? <MoonIcon size={18} /> : <SunIcon size={18} />}
        </span>
        <span class="more-row__label">{t(texts.appearance)}</span>
        <Segmented<Theme>
          size="sm"
          label={t(texts.appearance)}
          value={theme}
          onChange={setTheme}
          options={[
            { value: 'system', label: 'Auto' },
            { value: 'light', label: t(texts.light) },
            { value: 'dark', label: t(texts.dark) },
          ]}
        />
      </div>
      <div class="more-row">
        <span class="more-item__icon" aria-hidden="true">
          <LanguageIcon size={18} />
        </span>
        <span class="more-row__label">{t(texts.language)}</span>
        <Segmented<Lang>
          size="sm"
          label={t(texts.language)}
          value={lang}
          onChange={setLang}
          options={[
            { value: 'de', label: 'DE' },
            { value: 'en', label: 'EN' },
          ]}
        />
      </div>
    </div>
  );
}

export function MoreScreen() {
  const t = useTranslate();
  return (
    <Page width={640}>
      <PageHeader title={t(texts.title)} />
      <div class="more">
        <PersonCard />
        <WorkspaceList />
        <Links />
        <QuickRows />
        <Button variant="outline" size="lg" block onClick={() => void signOut()}>
          <SignOutIcon size={18} />
          {t(texts.signOut)}
        </Button>
      </div>
    </Page>
  );
}
