// Update workspace: the one way the screens change the workspace's own settings (name, time
// zone, AI limits, always-on model). The team's workspace section and the AI settings use it.
import { describeError, endpoints } from '../../core/api';
import { update } from '../../core/store';
import type { State, Workspace } from '../../core/store/types';
import { showToast } from '../../core/toast/toast';

export interface WorkspaceFields {
  name?: string;
  timeZone?: string;
  aiLimitEur?: number | null;
  aiBlockEur?: number;
  wakeModel?: string | null;
}

const NOT_SAVED = { de: 'Nicht gespeichert.', en: 'Not saved.' };

/** What a successful update does to the store, in one change. Pure. */
export function workspaceUpdated(state: State, fields: WorkspaceFields): Partial<State> {
  if (!state.workspace) return {};
  const { aiLimitEur: _limit, aiBlockEur, ...laid } = fields;
  const id = state.workspace.id;
  const credit = state.orvexAi?.credit;
  const blockEur = aiBlockEur ?? undefined;
  return {
    workspace: { ...state.workspace, ...(laid as Partial<Workspace>) },
    ...(blockEur !== undefined && state.orvexAi && credit
      ? { orvexAi: { ...state.orvexAi, credit: { ...credit, blockEur } } }
      : {}),
    ...(fields.name !== undefined
      ? {
          workspaces: state.workspaces.map((ws) =>
            ws.id === id ? { ...ws, name: fields.name as string } : ws,
          ),
        }
      : {}),
  };
}

/** Sends exactly `fields`; true when the service took them. A refusal is shown as a toast. */
export async function updateWorkspace(fields: WorkspaceFields): Promise<boolean> {
  try {
    await endpoints.patchWorkspace(fields);
  } catch (error) {
    showToast(describeError(error, NOT_SAVED));
    return false;
  }
  update((state) => workspaceUpdated(state, fields));
  return true;
}
