// The application store: state, merge rules, selectors and the component hook.
export { createStore, type Listener, type Store } from './create-store';
export { initialLastingState, initialWorkspaceState } from './initial';
export { MessageList } from './message-list';
export { findById, positionOf } from './id-index';
export {
  appendTerminalLine,
  patchBot,
  patchMessage,
  removeBot,
  removeChat,
  removeComputer,
  removeRoutine,
  upsertBot,
  upsertCall,
  upsertChat,
  upsertComputer,
  upsertMessage,
  upsertRoutine,
} from './merge';
export { nameOf, rememberNames } from './names';
export { normalizeMessage } from './normalize';
export * as rules from './rules';
export { chatOnScreen, TERMINAL_LINES } from './rules';
export type { Viewing } from './rules';
export {
  authorName,
  botById,
  botLink,
  directBotChat,
  isAdmin,
  messagesOfChat,
  pendingApprovals,
  personById,
  routinesOfBot,
  workspaceName,
} from './selectors';
export { get, select, store, subscribe, update } from './store';
export { tmpId } from './tmp-id';
export { shallowEqual, useSelect, type Equality } from './use-select';
export type * from './types';
