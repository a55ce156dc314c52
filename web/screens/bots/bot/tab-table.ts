// Which panel each tab of the bot screen shows. Memory and Phone show their title until
// their panels are built; a panel is added here by its `Panel`.
import { ApprovalsTab } from './ApprovalsTab';
import { ComputerTab } from './ComputerTab';
import { OverviewTab } from './OverviewTab';
import { ProfileTab } from './ProfileTab';
import { TAB_LABELS, TAB_ORDER, type BotTab, type BotTabEntry } from './tabs';

const PANELS: Partial<Record<BotTab, Pick<BotTabEntry, 'Panel' | 'freshPerBot'>>> = {
  overview: { Panel: OverviewTab },
  profile: { Panel: ProfileTab, freshPerBot: true },
  memory: { freshPerBot: true },
  asks: { Panel: ApprovalsTab, freshPerBot: true },
  computer: { Panel: ComputerTab },
  phone: {},
};

export const BOT_TABS: readonly BotTabEntry[] = TAB_ORDER.map((name) => ({
  name,
  label: TAB_LABELS[name],
  ...PANELS[name],
}));
