// What the vault screen changes. Creation and changes wait for the service; a deletion shows at
// once and is undone when the service refuses it.
import { ApiError, describeError, endpoints } from '../../../core/api';
import { get, update } from '../../../core/store';
import type { VaultEntry } from '../../../core/store/types';
import type { Bilingual } from '../../../core/text';
import { showToast } from '../../../core/toast/toast';
import { withEntry, type NameCode } from './rules';
import { deleted, stored, vaultTexts } from './texts';

export function putEntry(entry: VaultEntry): void {
  update((s) => ({ vault: withEntry(s.vault, entry) }));
}

function failureToast(error: unknown, fallback: Bilingual): void {
  if (error instanceof ApiError && error.code === 'limit_reached') {
    showToast({
      de: `${fallback.de} ${vaultTexts.limit.de}`,
      en: `${fallback.en} ${vaultTexts.limit.en}`,
    });
    return;
  }
  showToast(describeError(error, fallback));
}

const NAME_CODES: readonly string[] = ['name_taken', 'invalid_name', 'reserved_name'];

export interface NewEntry {
  name: string;
  value: string;
  note: string;
  ask: boolean;
  botIds: string[];
}

/** Answers "ok", a name code the dialog shows itself, or "failed" (after a toast). */
export async function createEntry(fields: NewEntry): Promise<'ok' | NameCode | 'failed'> {
  try {
    const answer = await endpoints.createVaultEntry(fields);
    putEntry(answer.entry);
    showToast(stored(answer.entry.name));
    return 'ok';
  } catch (error) {
    if (error instanceof ApiError && NAME_CODES.includes(error.code)) {
      return error.code as NameCode;
    }
    failureToast(error, vaultTexts.saveFailed);
    return 'failed';
  }
}

export interface EntryChange {
  note: string;
  ask: boolean;
  botIds: string[];
  value?: string;
}

export async function updateEntry(id: string, change: EntryChange): Promise<boolean> {
  try {
    const answer = await endpoints.patchVaultEntry(id, change);
    putEntry(answer.entry);
    return true;
  } catch (error) {
    failureToast(error, vaultTexts.changeFailed);
    return false;
  }
}

export async function deleteEntry(id: string): Promise<void> {
  const before = get().vault;
  const entry = before.find((e) => e.id === id);
  update((s) => ({ vault: s.vault.filter((e) => e.id !== id) }));
  try {
    await endpoints.deleteVaultEntry(id);
    const fallback = vaultTexts.theEntryCapital;
    showToast(
      entry ? deleted(entry.name) : { de: deleted(fallback.de).de, en: deleted(fallback.en).en },
    );
  } catch (error) {
    update(() => ({ vault: before }));
    showToast(describeError(error, vaultTexts.deleteFailed));
  }
}
