// What the team screen changes: invites, roles and memberships. Role changes and revokes show
// at once and are undone or reloaded when the service refuses; removals wait for the answer.
import { describeError, endpoints, storeWorkspaceId } from '../../../core/api';
import { loadWorkspace, resetWorkspace } from '../../../core/boot/workspace';
import { get, update } from '../../../core/store';
import type { Invite, Person, Role } from '../../../core/store/types';
import { showToast } from '../../../core/toast/toast';
import { teamTexts } from './texts';

/** Creates a one-time code; the open invites are reloaded in the background. Failures throw. */
export async function createInvite(role: 'admin' | 'member'): Promise<{ code: string }> {
  const answer = await endpoints.createInvite(role);
  void loadWorkspace();
  return answer;
}

export async function revokeInvite(invite: Invite): Promise<void> {
  update((s) => ({ invites: s.invites.filter((i) => i.id !== invite.id) }));
  try {
    await endpoints.deleteInvite(invite.id);
  } catch (error) {
    void loadWorkspace();
    showToast(describeError(error, teamTexts.revokeFailed));
  }
}

export async function changeRole(person: Person, role: Role): Promise<void> {
  const before = get().people;
  update((s) => ({ people: s.people.map((p) => (p.id === person.id ? { ...p, role } : p)) }));
  try {
    await endpoints.patchMember(person.id, role);
  } catch (error) {
    update(() => ({ people: before }));
    showToast(describeError(error, teamTexts.roleFailed));
  }
}

/** Removes `person`; for the current person this is leaving the workspace. */
export async function removeMember(person: Person): Promise<void> {
  try {
    await endpoints.deleteMember(person.id);
  } catch (error) {
    showToast(describeError(error, teamTexts.removeFailed));
    return;
  }
  if (person.id === get().me) {
    // Forgotten, so the bootstrap picks the person's next workspace.
    storeWorkspaceId(null);
    resetWorkspace('loading');
    void loadWorkspace();
    showToast(teamTexts.left);
    return;
  }
  update((s) => ({ people: s.people.filter((p) => p.id !== person.id) }));
  showToast(teamTexts.removed);
}
