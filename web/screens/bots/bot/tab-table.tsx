// Which panel each tab of the bot screen shows.
import type { FacetTab } from '../facet-tabs';
import { FACET_TABS } from '../facet-tabs';
import { ApprovalsTab } from './ApprovalsTab';
import { ComputerTab } from './ComputerTab';
import { OverviewTab } from './OverviewTab';
import { ProfileTab } from './ProfileTab';
import { TAB_LABELS, TAB_ORDER, type BotTab, type BotTabEntry, type TabPanelProps } from './tabs';

/** A tab built apart from this screen takes the bot's id alone. */
function byBotId(Tab: FacetTab) {
  return function FacetPanel({ bot }: TabPanelProps) {
    return <Tab botId={bot.id} />;
  };
}

const PANELS: Partial<Record<BotTab, Pick<BotTabEntry, 'Panel' | 'freshPerBot'>>> = {
  overview: { Panel: OverviewTab },
  profile: { Panel: ProfileTab, freshPerBot: true },
  memory: { Panel: byBotId(FACET_TABS.memory), freshPerBot: true },
  asks: { Panel: ApprovalsTab, freshPerBot: true },
  computer: { Panel: ComputerTab },
  phone: { Panel: byBotId(FACET_TABS.phone), freshPerBot: true },
};

export const BOT_TABS: readonly BotTabEntry[] = TAB_ORDER.map((name) => ({
  name,
  label: TAB_LABELS[name],
  ...PANELS[name],
}));
