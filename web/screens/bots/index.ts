// The bots area: the bots list, a new bot, the bot screen and routines; and how a model
// identifier reads, which other areas show.
import { lazyScreen, type Area } from '../../core/registry';
import { BotsIcon, RoutineIcon } from '../../core/ui/icons';

export const botsArea: Area = {
  name: 'bots',
  routes: [
    {
      name: 'bots',
      path: '/bots',
      title: { de: 'Murra', en: 'Murra' },
      screen: lazyScreen(() => import('./BotsScreen').then((m) => m.BotsScreen)),
      icon: BotsIcon,
      order: 40,
      sidebar: { label: { de: 'Murra', en: 'Murra' } },
      tab: { label: { de: 'Murra', en: 'Murra' }, marker: null },
      goto: { label: { de: 'Murra', en: 'Murra' } },
    },
    // Before "/bots/:id", which would take "new" as a bot id.
    {
      name: 'newBot',
      path: '/bots/new',
      title: { de: 'Neuer Bot', en: 'New bot' },
      screen: lazyScreen(() => import('./NewBotScreen').then((m) => m.NewBotScreen)),
    },
    {
      name: 'bot',
      path: '/bots/:id',
      title: { de: 'Bot', en: 'Bot' },
      screen: lazyScreen(() => import('./bot/BotScreen').then((m) => m.BotScreen)),
    },
    {
      name: 'routines',
      path: '/routines',
      title: { de: 'Routinen', en: 'Routines' },
      icon: RoutineIcon,
      order: 50,
      sidebar: { label: { de: 'Routinen', en: 'Routines' } },
      underTab: 'more',
      goto: { label: { de: 'Routinen', en: 'Routines' } },
      screen: lazyScreen(() => import('./routines/RoutinesScreen').then((m) => m.RoutinesScreen)),
    },
  ],
  actions: [
    {
      key: 'new-bot',
      order: 10,
      label: { de: 'Neuen Bot erstellen', en: 'Create a new bot' },
      to: '/bots/new',
    },
    {
      key: 'new-routine',
      order: 30,
      label: { de: 'Routine anlegen', en: 'Add a routine' },
      to: '/routines?new=1',
    },
  ],
};

export {
  CLAUDE_MODELS,
  DEFAULT_CLAUDE_MODEL,
  KEY_PROVIDERS,
  isHostedClaude,
  modelDisplayName,
  providerName,
  readModelId,
} from './model-names';
export type { ClaudeModel, ModelId } from './model-names';

// Parts of the bot's work that the chat's details panel shows.
export { FollowupsBlock, preloadDetailSlots, RoutineLine } from './details-slots';
