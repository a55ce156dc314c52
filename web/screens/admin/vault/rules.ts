// The vault's rules: entry names as they are typed and checked, values, who may edit, which
// bots start allowed, and the parts of an entry's row.
import { formatRelative } from '../../../core/format';
import type { Bot, Person, VaultEntry } from '../../../core/store/types';
import { bilingual, type Bilingual } from '../../../core/text';
import { vaultTexts } from './texts';

export const NAME_MAX = 64;
export const VALUE_MIN = 4;
export const VALUE_MAX = 8000;
export const NOTE_MAX = 200;

const RESERVED = new Set([
  'PATH',
  'HOME',
  'USER',
  'LOGNAME',
  'SHELL',
  'PWD',
  'OLDPWD',
  'LANG',
  'TERM',
  'CI',
  'TMPDIR',
  'HOSTNAME',
  'NODE_OPTIONS',
  'NPM_CONFIG_PREFIX',
  'LD_PRELOAD',
  'LD_LIBRARY_PATH',
  'BASH_ENV',
  'ENV',
  'IFS',
  'PS4',
  'PROMPT_COMMAND',
]);

/** What a keystroke leaves in the name field: upper case, runs of space/./- as one "_". */
export function normalizeName(text: string): string {
  return text
    .toUpperCase()
    .replace(/[\s.-]+/g, '_')
    .replace(/[^A-Z0-9_]/g, '')
    .slice(0, NAME_MAX);
}

export const validName = (name: string): boolean => /^[A-Z][A-Z0-9_]{1,63}$/.test(name);
export const reservedName = (name: string): boolean =>
  RESERVED.has(name) || name.startsWith('MURRA_');

export type NameCode = 'invalid_name' | 'reserved_name' | 'name_taken';

/** The name field's error, in its order; `taken` is the name the service last refused. */
export function nameError(name: string, taken: string | null): Bilingual | null {
  if (!name) return vaultTexts.nameEmpty;
  if (!validName(name)) return vaultTexts.nameFormat;
  if (reservedName(name)) return vaultTexts.nameReserved;
  if (taken !== null && name === taken) return vaultTexts.nameTaken;
  return null;
}

/** The value field's error; an existing entry may leave it empty. */
export function valueError(value: string, isNew: boolean): Bilingual | null {
  if (!value) return isNew ? vaultTexts.valueEmpty : null;
  if (Array.from(value).length < VALUE_MIN) return vaultTexts.valueShort;
  return null;
}

/** The bots a new entry starts with: the only bot of a one-bot workspace, else none. */
export function initialBotIds(entry: VaultEntry | null, bots: readonly Bot[]): string[] {
  if (entry) return [...entry.botIds];
  return bots.length === 1 ? [bots[0].id] : [];
}

export function mayEdit(entry: VaultEntry, me: string, admin: boolean): boolean {
  return admin || entry.createdBy === me;
}

/** The store's list after putting `entry` in: replaced or added, sorted by name. */
export function withEntry(list: readonly VaultEntry[], entry: VaultEntry): VaultEntry[] {
  const rest = list.filter((e) => e.id !== entry.id);
  return [...rest, entry].sort((a, b) => a.name.localeCompare(b.name));
}

const firstWord = (name: string) => name.trim().split(/\s+/)[0] ?? '';

/** "dich" / "you", the creator's short name, or "the person who added it". */
export function creatorName(entry: VaultEntry, me: string, people: readonly Person[]): Bilingual {
  if (entry.createdBy === me) return vaultTexts.you;
  const person = people.find((p) => p.id === entry.createdBy);
  return person ? bilingual(firstWord(person.name)) : vaultTexts.theCreator;
}

/** The owner named in the ask explanation of another person's entry. */
export function ownerName(entry: VaultEntry, people: readonly Person[]): Bilingual {
  const person = people.find((p) => p.id === entry.createdBy);
  return person ? bilingual(firstWord(person.name)) : vaultTexts.theCreator;
}

/** The row's line parts after the bots: asking, last use and, for others' entries, the creator. */
export function rowParts(
  entry: VaultEntry,
  me: string,
  people: readonly Person[],
  bots: readonly Bot[],
  now: Date = new Date(),
): Bilingual[] {
  const parts: Bilingual[] = [];
  if (entry.ask) {
    const who = creatorName(entry, me, people);
    parts.push(bilingual(`fragt ${who.de} vor jeder Nutzung`, `asks ${who.en} before every use`));
  } else {
    parts.push(vaultTexts.withoutAsking);
  }
  if (entry.lastUsedAt) {
    const when = formatRelative(entry.lastUsedAt, now);
    const bot = bots.find((b) => b.id === entry.lastUsedBy);
    parts.push(
      bot
        ? bilingual(
            `zuletzt von ${bot.name} genutzt, ${when.de}`,
            `last used by ${bot.name} ${when.en}`,
          )
        : bilingual(`zuletzt genutzt, ${when.de}`, `last used ${when.en}`),
    );
  } else {
    parts.push(vaultTexts.neverUsed);
  }
  if (entry.createdBy !== me && !entry.ask) {
    const person = people.find((p) => p.id === entry.createdBy);
    if (person) {
      const name = firstWord(person.name);
      parts.push(bilingual(`angelegt von ${name}`, `added by ${name}`));
    }
  }
  return parts;
}

/** The allowed bots that are in the store, in the entry's order. */
export function allowedBots(entry: VaultEntry, bots: readonly Bot[]): Bot[] {
  return entry.botIds.flatMap((id) => bots.filter((b) => b.id === id));
}
