// The page's one update store, reaching the desktop shell through its script bridge.
// The bridge module loads on first use, so a browser tab never fetches it.
import { createUpdateStore } from './update-store';

export const updates = createUpdateStore({
  isDesktop: () => typeof window !== 'undefined' && '__MURRA__' in window,
  invoke: (command) => import('../signin/shell-bridge').then((bridge) => bridge.invoke(command)),
});
