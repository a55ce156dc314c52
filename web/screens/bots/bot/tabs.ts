// The bot screen's tabs, in order, each with its panel. Tabs another part fills later keep
// their place here and show their title until then.
import type { ComponentType } from 'preact';
import type { Bot } from '../../../core/store/types';
import type { Bilingual } from '../../../core/text/bilingual';

export type BotTab = 'overview' | 'profile' | 'memory' | 'asks' | 'computer' | 'phone';

export interface TabPanelProps {
  bot: Bot;
  /** Switches the screen to another tab. */
  goTo: (tab: BotTab) => void;
}

export interface BotTabEntry {
  readonly name: BotTab;
  readonly label: Bilingual;
  /** Absent while the tab's contents are not built: the panel shows the title alone. */
  readonly Panel?: ComponentType<TabPanelProps>;
  /** The panel starts from fresh state when the bot changes. */
  readonly freshPerBot?: boolean;
}

export const TAB_LABELS: Readonly<Record<BotTab, Bilingual>> = {
  overview: { de: 'Überblick', en: 'Overview' },
  profile: { de: 'Steckbrief', en: 'Profile' },
  memory: { de: 'Gedächtnis', en: 'Memory' },
  asks: { de: 'Freigaben', en: 'Approvals' },
  computer: { de: 'Rechner', en: 'Computer' },
  phone: { de: 'Telefon', en: 'Phone' },
};

export const TAB_ORDER: readonly BotTab[] = [
  'overview',
  'profile',
  'memory',
  'asks',
  'computer',
  'phone',
];

/** The tab a fragment names; anything else is the Overview tab. */
export function tabFromFragment(hash: string): BotTab {
  const name = hash.replace(/^#/, '');
  return (TAB_ORDER as readonly string[]).includes(name) ? (name as BotTab) : 'overview';
}

/** Where choosing a tab leads: the bare path for the Overview tab. */
export function tabAddress(path: string, tab: BotTab): string {
  return tab === 'overview' ? path : `${path}#${tab}`;
}
