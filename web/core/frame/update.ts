// The page's one update store, reaching the desktop shell through its script bridge.
import { invoke, isDesktop } from '../bridge';
import { createUpdateStore } from './update-store';

export const updates = createUpdateStore({
  isDesktop,
  invoke: (command) => invoke(command),
});
