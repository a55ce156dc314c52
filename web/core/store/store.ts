// The one application store of the front end.
import { createStore } from './create-store';
import { initialLastingState, initialWorkspaceState } from './initial';
import type { State } from './types';

export const store = createStore<State>({ ...initialLastingState(), ...initialWorkspaceState() });

export const get = store.get;
export const update = store.update;
export const subscribe = store.subscribe;
export const select = store.select;
