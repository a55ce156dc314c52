// The live view for other screens (the bot's Computer tab, the chat's computer pane): its code
// loads with the first one shown.
import { lazyComponent } from '../../core/registry';

export const ComputerLiveView = lazyComponent<{ computerId: string; height?: number }>(() =>
  import('./LiveView').then((m) => m.LiveView),
);
