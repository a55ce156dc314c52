// Update workspace: the one action that changes the workspace's own settings (name, time
// zone, AI limit, block size, always-on model). The settings sections share it.
import { patchWorkspace } from '../../core/api/endpoints';
import { describeError } from '../../core/api/describe';
import { update } from '../../core/store/store';
import type { State } from '../../core/store/types';
import { showToast } from '../../core/toast/toast';

export interface WorkspaceFields {
  name?: string;
  timeZone?: string;
  aiLimitEur?: number | null;
  aiBlockEur?: number;
  wakeModel?: string | null;
}

/** PATCH exactly the given fields; on success the store follows, on failure a toast. */
export async function updateWorkspace(fields: WorkspaceFields): Promise<boolean> {
  try {
    await patchWorkspace(fields);
  } catch (error) {
    showToast(describeError(error, { de: 'Nicht gespeichert.', en: 'Not saved.' }));
    return false;
  }
  update((s) => {
    // The limit and the block size are not workspace fields the front end keeps.
    const { aiLimitEur, aiBlockEur, ...laid } = fields;
    void aiLimitEur;
    const changes: { -readonly [K in keyof State]?: State[K] } = {};
    if (s.workspace) changes.workspace = { ...s.workspace, ...laid };
    if (aiBlockEur !== undefined && s.orvexAi?.credit) {
      changes.orvexAi = { ...s.orvexAi, credit: { ...s.orvexAi.credit, blockEur: aiBlockEur } };
    }
    if (fields.name !== undefined && s.workspace) {
      const id = s.workspace.id;
      const name = fields.name;
      changes.workspaces = s.workspaces.map((w) => (w.id === id ? { ...w, name } : w));
    }
    return changes;
  });
  return true;
}
