// The team screen's rules and computed texts. Pure: everything comes in as arguments.
import { ApiError, describeError } from '../../../core/api';
import type { Invite, Person, Role } from '../../../core/store/types';
import { quote, roleLabel, type Bilingual } from '../../../core/text';

const DAY_MS = 86_400_000;

/**
 * Whether I may change the role of `other` and remove them: never myself and never the
 * owner; the owner may change anyone else, an admin only members.
 */
export function mayChange(myRole: Role | undefined, me: string, other: Person): boolean {
  if (other.id === me || other.role === 'owner') return false;
  if (myRole === 'owner') return true;
  return myRole === 'admin' && other.role === 'member';
}

/** The header's subtitle for `people` people and `bots` bots. */
export function teamSubtitle(people: number, bots: number): Bilingual {
  const who =
    people === 1
      ? { de: 'Ein Mensch arbeitet', en: 'One person works' }
      : { de: `${people} Menschen arbeiten`, en: `${people} people work` };
  const with_ =
    bots === 1 ? { de: 'einem Bot', en: 'one bot' } : { de: `${bots} Bots`, en: `${bots} bots` };
  return {
    de: `${who.de} hier mit ${with_.de}. Bots gehören dem Workspace, nicht einer Person.`,
    en: `${who.en} here with ${with_.en}. Bots belong to the workspace, not to one person.`,
  };
}

/** How long an invite still holds, by whole days rounded up. */
export function expiryText(expiresAt: string, now: number): Bilingual {
  const left = Date.parse(expiresAt) - now;
  const days = Number.isFinite(left) ? Math.max(0, Math.ceil(left / DAY_MS)) : 0;
  if (days <= 1) return { de: 'läuft heute ab', en: 'expires today' };
  return { de: `noch ${days} Tage gültig`, en: `valid for ${days} more days` };
}

/** The first word of a name. */
export function shortName(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}

/** "{role} · von {inviter} · {expiry}" under an open invite. */
export function inviteLine(invite: Invite, people: readonly Person[], now: number): Bilingual {
  const role = roleLabel(invite.role === 'admin' ? 'admin' : 'member');
  const inviter = people.find((p) => p.id === invite.invitedBy);
  const by = inviter ? shortName(inviter.name) : '?';
  const expiry = expiryText(invite.expiresAt, now);
  return {
    de: `${role.de} · von ${by} · ${expiry.de}`,
    en: `${role.en} · by ${by} · ${expiry.en}`,
  };
}

export const ROLE_DESCRIPTIONS: Readonly<Record<Role, Bilingual>> = {
  owner: {
    de: 'Hat den Workspace angelegt. Kann alles, auch Admins ernennen und entfernen. Verlässt den Workspace nie.',
    en: 'Created the workspace. Can do everything, including appointing and removing admins. Never leaves the workspace.',
  },
  admin: {
    de: 'Lädt Menschen ein, entfernt Mitglieder, ändert Name und Zeitzone und darf Bots auf jeden Rechner lassen.',
    en: 'Invites people, removes members, changes the name and time zone and may let bots onto any computer.',
  },
  member: {
    de: 'Arbeitet mit allen Bots und Gruppen, legt Bots und Routinen an, verbindet eigene Rechner und gibt Bots eigene Nummern.',
    en: 'Works with all bots and groups, creates bots and routines, connects own computers and gives bots own numbers.',
  },
};

const JOIN_ERRORS: Readonly<Record<string, Bilingual>> = {
  invalid_code: {
    de: 'Dieser Code ist ungültig, abgelaufen oder wurde schon benutzt.',
    en: 'This code is invalid, expired or already used.',
  },
  already_member: {
    de: 'Du bist schon in diesem Workspace.',
    en: 'You are already in this workspace.',
  },
  too_many_requests: {
    de: 'Zu viele Versuche. Warte ein paar Minuten.',
    en: 'Too many attempts. Wait a few minutes.',
  },
};

/** What the join sheet says about a failed join. */
export function joinErrorText(error: unknown): Bilingual {
  if (error instanceof ApiError && Object.hasOwn(JOIN_ERRORS, error.code)) {
    return JOIN_ERRORS[error.code];
  }
  return describeError(error, { de: 'Beitreten hat nicht geklappt.', en: 'Joining did not work.' });
}

/** The leave dialog's title for the workspace `name`. */
export function leaveTitle(name: string): Bilingual {
  return { de: `${quote('de', name)} verlassen?`, en: `Leave "${name}"?` };
}

export function removeTitle(name: string): Bilingual {
  return { de: `${name} entfernen?`, en: `Remove ${name}?` };
}

export function removeBody(name: string): Bilingual {
  return {
    de: `${name} verliert sofort den Zugang zu diesem Workspace, die Direktchats von ${name} werden gelöscht. Bots und Gruppen bleiben.`,
    en: `${name} loses access to this workspace at once, ${name}'s direct chats are deleted. Bots and groups stay.`,
  };
}

export function changeRoleLabel(name: string): Bilingual {
  return { de: `Rolle von ${name} ändern`, en: `Change ${name}'s role` };
}
