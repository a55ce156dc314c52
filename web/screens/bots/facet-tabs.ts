// The bot screen's tabs built apart from it, each a component taking the bot id. The bot
// screen mounts `FACET_TABS[name]` for the tab names "memory" and "phone", and
// `FollowupsList` under the routines of its Overview tab.
import type { ComponentType } from 'preact';
import { FollowupsList } from './memory/FollowupsList';
import { MemoryTab } from './memory/MemoryTab';
import { PhoneTab } from './phone/PhoneTab';

export type FacetTab = ComponentType<{ botId: string }>;

export const FACET_TABS: Readonly<Record<'memory' | 'phone', FacetTab>> = {
  memory: MemoryTab,
  phone: PhoneTab,
};

export { FollowupsList };
