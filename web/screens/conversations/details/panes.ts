// Which panes the chat's details panel offers, which one shows and the computer pane's candidates:
// pure rules over the store's records.
import type { Bot, Call, Chat, Computer } from '../../../core/store/types';

export type Pane = 'bot' | 'members' | 'computer' | 'calls';

export const paneTexts: Record<Pane, { de: string; en: string }> = {
  bot: { de: 'Bot', en: 'Bot' },
  members: { de: 'Mitglieder', en: 'Members' },
  computer: { de: 'Rechner', en: 'Computer' },
  calls: { de: 'Anrufe', en: 'Calls' },
};

const exists = (computers: readonly Computer[], id: string) =>
  Boolean(id) && computers.some((c) => c.id === id);

/** A bot chat always has its three panes; other chats Members, then Computer and Calls when they apply. */
export function panesOf(
  chat: Chat,
  bots: readonly Bot[],
  computers: readonly Computer[],
  calls: readonly Call[],
): Pane[] {
  if (chat.kind === 'bot') return ['bot', 'computer', 'calls'];
  const panes: Pane[] = ['members'];
  if (bots.some((b) => exists(computers, b.computerId))) panes.push('computer');
  if (calls.length) panes.push('calls');
  return panes;
}

/** The picked pane while it is offered, else the first. */
export function shownPane(panes: readonly Pane[], picked: Pane | null): Pane {
  return picked && panes.includes(picked) ? picked : panes[0];
}

/** The chat's bots that have a computer id, whether or not that computer exists. */
export function computerCandidates(bots: readonly Bot[]): Bot[] {
  return bots.filter((b) => Boolean(b.computerId));
}

/** The picked candidate while it is one, else the first. */
export function pickedCandidate(
  candidates: readonly Bot[],
  picked: string | null,
): Bot | undefined {
  return candidates.find((b) => b.id === picked) ?? candidates[0];
}

/** The first word of a name ("Ada Lovelace" gives "Ada"). */
export function firstName(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}
