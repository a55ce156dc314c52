// The bot screen at /bots/:id: header with its actions, and the tabs chosen by the fragment.
import { useState } from 'preact/hooks';
import { BotAvatar } from '../../../core/avatars';
import { useLocation } from '../../../core/boot/router';
import { navigate } from '../../../core/frame/nav';
import type { ScreenProps } from '../../../core/registry';
import { botById, useSelect } from '../../../core/store';
import type { Bot } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import {
  Button,
  ConfirmDialog,
  EmptyState,
  Menu,
  MenuDivider,
  MenuItem,
  Page,
  TabStrip,
} from '../../../core/ui';
import { openBotChat } from '../../../core/actions/open-bot-chat';
import { deleteBot, togglePin } from '../actions';
import { AppLink } from '../AppLink';
import { computerOf, personShortName } from '../rules';
import { StatusText } from '../StatusText';
import { BOT_TABS } from './tab-table';
import { tabAddress, tabFromFragment, type BotTab } from './tabs';
import { botTexts as tx } from './texts';
import '../bots.css';

function HeaderLine({ bot }: { bot: Bot }) {
  const t = useTranslate();
  const computers = useSelect((s) => s.computers);
  const people = useSelect((s) => s.people);
  const creator = personShortName(people, bot.createdBy) ?? t(tx.formerMember);
  const parts = [
    computerOf(bot, computers)?.name ?? '',
    bot.phone?.number ?? '',
    t(tx.createdBy(creator)),
  ].filter(Boolean);
  return <div class="bot-head__line">{parts.join(' · ')}</div>;
}

function Gone() {
  const t = useTranslate();
  return (
    <Page>
      <EmptyState
        title={t(tx.goneTitle)}
        body={t(tx.goneBody)}
        action={
          <AppLink href="/bots" class="bots-link-btn m-btn m-btn--primary m-btn--md">
            {t(tx.goneLink)}
          </AppLink>
        }
      />
    </Page>
  );
}

export function BotScreen({ params }: ScreenProps) {
  const t = useTranslate();
  const id = params.id ?? '';
  const bot = useSelect((s) => botById(s, id));
  const place = useLocation();
  const [asking, setAsking] = useState(false);
  if (!bot) return <Gone />;

  const tab = tabFromFragment(place.hash);
  const path = `/bots/${encodeURIComponent(bot.id)}`;
  const goTo = (next: BotTab) => navigate(tabAddress(path, next), { replace: true });
  const entry = BOT_TABS.find((e) => e.name === tab) ?? BOT_TABS[0];
  const Panel = entry.Panel;

  const openChat = async () => {
    const chatId = await openBotChat(bot.id);
    if (chatId) navigate(`/chat/${encodeURIComponent(chatId)}`);
  };
  const remove = () => {
    void deleteBot(bot.id);
    navigate('/bots');
  };

  return (
    <Page>
      <header class="bot-head">
        <BotAvatar bot={bot} size={104} rings />
        <div class="bot-head__text">
          <h1 class="bot-head__name">{bot.name}</h1>
          <div class="bot-head__role">
            {bot.role.de ? <>{t(bot.role)} · </> : null}
            <StatusText bot={bot} t={t} />
          </div>
          <HeaderLine bot={bot} />
        </div>
        <div class="bot-head__actions">
          <Button variant="primary" onClick={() => void openChat()}>
            {t(tx.openChat)}
          </Button>
          <Menu
            align="end"
            label={t(tx.more)}
            trigger={({ toggle, buttonProps }) => (
              <Button variant="outline" onClick={toggle} {...buttonProps}>
                {t(tx.more)}
              </Button>
            )}
          >
            <MenuItem onSelect={() => void togglePin(bot.id)}>
              {t(bot.pinned ? tx.unpin : tx.pin)}
            </MenuItem>
            <MenuDivider />
            <MenuItem danger onSelect={() => setAsking(true)}>
              {t(tx.deleteEntry(bot.name))}
            </MenuItem>
          </Menu>
        </div>
      </header>
      <TabStrip<BotTab>
        label={t(tx.sections)}
        value={tab}
        tabs={BOT_TABS.map((e) => ({ value: e.name, label: t(e.label) }))}
        onChange={goTo}
      />
      <div class="bot-panel" role="tabpanel" aria-label={t(entry.label)}>
        {Panel ? (
          <Panel key={entry.freshPerBot ? bot.id : tab} bot={bot} goTo={goTo} />
        ) : (
          <h2 class="m-section__title">{t(entry.label)}</h2>
        )}
      </div>
      <ConfirmDialog
        open={asking}
        title={t(tx.deleteTitle(bot.name))}
        body={t(tx.deleteBody(bot.name, Boolean(bot.phone)))}
        confirmLabel={t(tx.deleteConfirm)}
        onConfirm={remove}
        onClose={() => setAsking(false)}
      />
    </Page>
  );
}
