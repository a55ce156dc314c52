import { bilingual, type Bilingual, type Lang } from './bilingual';

const ROLE_LABELS: Readonly<Record<'owner' | 'admin' | 'member', Bilingual>> = {
  owner: bilingual('Inhaber', 'Owner'),
  admin: bilingual('Admin', 'Admin'),
  member: bilingual('Mitglied', 'Member'),
};

/** The label of a workspace role; any unknown role reads as a member. */
export function roleLabel(role: string | null | undefined): Bilingual {
  if (role === 'owner' || role === 'admin') return ROLE_LABELS[role];
  return ROLE_LABELS.member;
}

const STATUS_TEXTS: Readonly<Record<string, Bilingual>> = {
  working: bilingual('arbeitet', 'working'),
  live: bilingual('telefoniert', 'on a call'),
  waiting: bilingual('wartet auf dich', 'waiting for you'),
  offline: bilingual('offline', 'offline'),
};
const READY = bilingual('bereit', 'ready');

/** What a bot is doing, from its status; anything unknown (or missing) reads as ready. */
export function botStatusText(status: string | null | undefined): Bilingual {
  return (status && Object.hasOwn(STATUS_TEXTS, status) && STATUS_TEXTS[status]) || READY;
}

/** `text` in the quotation marks of `lang`. */
export function quote(lang: Lang, text: string): string {
  return lang === 'de' ? `\u201e${text}\u201c` : `\u201c${text}\u201d`;
}
