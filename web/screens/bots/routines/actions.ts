// What people do with routines: create, change, pause or resume, run now and delete. Changes
// show at once where the service's answer is not needed and go back when it refuses. A run's
// state is never set here: only "routine.updated" from the service moves it.
import { describeError, endpoints } from '../../../core/api';
import { findById, get, update, upsertRoutine } from '../../../core/store';
import type { Routine } from '../../../core/store/types';
import { bilingual } from '../../../core/text/bilingual';
import { showToast } from '../../../core/toast/toast';

export interface RoutineFields {
  botId: string;
  chatId?: string;
  title: string;
  prompt: string;
  kind: string;
  time: string;
  day: number;
}

export type RoutineChange =
  { enabled: boolean } | Partial<Pick<RoutineFields, 'title' | 'prompt' | 'kind' | 'time' | 'day'>>;

const texts = {
  notCreated: bilingual('Die Routine wurde nicht angelegt.', 'The routine was not created.'),
  notSaved: bilingual('Nicht gespeichert.', 'Not saved.'),
  notStarted: bilingual('Die Routine ließ sich nicht starten.', 'The routine could not start.'),
  notDeleted: bilingual('Die Routine wurde nicht gelöscht.', 'The routine was not deleted.'),
  deleted: bilingual('Routine gelöscht.', 'Routine deleted.'),
};

function inStore(id: string): Routine | undefined {
  return findById(get().routines, id);
}

function putBack(before: Routine): void {
  update((s) => ({ routines: s.routines.map((r) => (r.id === before.id ? before : r)) }));
}

export async function createRoutine(fields: RoutineFields): Promise<boolean> {
  try {
    const answer = await endpoints.createRoutine(fields);
    if (!answer?.routine || typeof answer.routine.id !== 'string') throw new Error('no routine');
    upsertRoutine(answer.routine);
    return true;
  } catch (error) {
    showToast(describeError(error, texts.notCreated));
    return false;
  }
}

export async function updateRoutine(id: string, change: RoutineChange): Promise<boolean> {
  const before = inStore(id);
  if ('enabled' in change && before) upsertRoutine({ ...before, enabled: change.enabled });
  try {
    const answer = await endpoints.patchRoutine(id, change);
    if (!answer?.routine || typeof answer.routine.id !== 'string') throw new Error('no routine');
    upsertRoutine(answer.routine);
    return true;
  } catch (error) {
    if (before) putBack(before);
    showToast(describeError(error, texts.notSaved));
    return false;
  }
}

export function toggleRoutine(id: string): Promise<boolean> {
  const routine = inStore(id);
  if (!routine) return Promise.resolve(false);
  return updateRoutine(id, { enabled: !routine.enabled });
}

export async function runRoutineNow(id: string): Promise<boolean> {
  try {
    await endpoints.runRoutine(id);
  } catch (error) {
    showToast(describeError(error, texts.notStarted));
    return false;
  }
  const routine = inStore(id);
  if (routine) {
    showToast(bilingual(`„${routine.title.de}“ läuft.`, `"${routine.title.en}" is running.`));
  }
  return true;
}

export async function deleteRoutine(id: string): Promise<boolean> {
  const before = get().routines;
  update((s) => ({ routines: s.routines.filter((r) => r.id !== id) }));
  try {
    await endpoints.deleteRoutine(id);
  } catch (error) {
    update(() => ({ routines: before }));
    showToast(describeError(error, texts.notDeleted));
    return false;
  }
  showToast(texts.deleted);
  return true;
}
