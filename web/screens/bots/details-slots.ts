// The bot's parts that the chat's details panel shows. Their code (and the service calls it
// makes) loads with the first one shown, so the area's entry stays light for the first script.
import { lazyComponent, preloadComponent } from '../../core/registry';
import type { Routine } from '../../core/store/types';

export const FollowupsBlock = lazyComponent<{ botId: string }>(() =>
  import('./memory/FollowupsBlock').then((m) => m.FollowupsBlock),
);
export const RoutineLine = lazyComponent<{ routine: Routine }>(() =>
  import('./routines/RoutineLine').then((m) => m.RoutineLine),
);

/**
 * Starts loading both parts' code. The chat screen calls it as its own code loads, before the
 * workspace's answer: a load begun in the chat's first render would cost that frame a walk of
 * the whole page for the chunk's preload links.
 */
export function preloadDetailSlots(): void {
  preloadComponent(FollowupsBlock);
  preloadComponent(RoutineLine);
}
