// The team screen's fixed texts, in German and English.
import type { Bilingual } from '../../../core/text';

export const teamTexts = {
  title: { de: 'Team', en: 'Team' },
  join: { de: 'Mit Code beitreten', en: 'Join with a code' },
  invite: { de: 'Einladen', en: 'Invite' },
  people: { de: 'Menschen', en: 'People' },
  you: { de: ' (du)', en: ' (you)' },
  leave: { de: 'Workspace verlassen', en: 'Leave workspace' },
  leaveBody: {
    de: 'Deine Direktchats in diesem Workspace werden gelöscht. Zurück kommst du nur mit einer neuen Einladung.',
    en: 'Your direct chats in this workspace are deleted. You can only come back with a new invite.',
  },
  leaveConfirm: { de: 'Verlassen', en: 'Leave' },
  openInvites: { de: 'Offene Einladungen', en: 'Open invites' },
  noInvites: {
    de: 'Keine offenen Einladungen. Ein Code gilt sieben Tage und nur einmal.',
    en: 'No open invites. A code is valid for seven days and only once.',
  },
  revoke: { de: 'Zurückziehen', en: 'Revoke' },
  whoCanDoWhat: { de: 'Wer was darf', en: 'Who can do what' },
  roleAdmin: { de: 'Admin', en: 'Admin' },
  roleMember: { de: 'Mitglied', en: 'Member' },
  removeFromWorkspace: { de: 'Aus dem Workspace entfernen', en: 'Remove from workspace' },
  removeConfirm: { de: 'Entfernen', en: 'Remove' },

  // Outcomes of the actions.
  revokeFailed: {
    de: 'Die Einladung wurde nicht zurückgezogen.',
    en: 'The invite was not revoked.',
  },
  roleFailed: { de: 'Die Rolle wurde nicht geändert.', en: 'The role was not changed.' },
  removeFailed: { de: 'Das hat nicht geklappt.', en: 'That did not work.' },
  left: { de: 'Du hast den Workspace verlassen.', en: 'You left the workspace.' },
  removed: { de: 'Mitglied entfernt.', en: 'Member removed.' },

  // Invite sheet.
  inviteTitle: { de: 'Menschen einladen', en: 'Invite people' },
  inviteIntro: {
    de: 'Du bekommst einen Einladungscode, den du selbst weitergibst. Wer ihn hat, meldet sich mit einem Orvex-Konto bei Murra an und tritt mit dem Code bei. Er gilt sieben Tage und nur einmal.',
    en: 'You get an invite code that you pass on yourself. Whoever has it signs in to Murra with an Orvex account and joins with the code. It is valid for seven days and only once.',
  },
  role: { de: 'Rolle', en: 'Role' },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  createCode: { de: 'Code erzeugen', en: 'Create code' },
  noCode: { de: 'Kein Code erzeugt.', en: 'No code created.' },
  passOn: {
    de: 'Gib diesen Code weiter. Er wird nur jetzt angezeigt.',
    en: 'Pass this code on. It is shown only now.',
  },
  copy: { de: 'Kopieren', en: 'Copy' },
  copied: { de: 'Kopiert', en: 'Copied' },
  stepSignIn: {
    de: 'Die Person meldet sich bei Murra mit ihrem Orvex-Konto an oder legt eines an.',
    en: 'The person signs in to Murra with their Orvex account or creates one.',
  },
  stepJoin: {
    de: 'Unter Team wählt sie „Mit Code beitreten“ und gibt den Code ein.',
    en: 'Under Team they choose "Join with a code" and enter the code.',
  },
  done: { de: 'Fertig', en: 'Done' },

  // Join sheet.
  joinTitle: { de: 'Mit Code beitreten', en: 'Join with a code' },
  codeLabel: { de: 'Einladungscode', en: 'Invite code' },
  codeHint: {
    de: 'Du bekommst ihn von jemandem aus dem Workspace.',
    en: 'You get it from someone in the workspace.',
  },
  workspacesStay: {
    de: 'Deine bisherigen Workspaces bleiben. Du wechselst oben in der Seitenleiste zwischen ihnen.',
    en: 'Your current workspaces stay. You switch between them at the top of the sidebar.',
  },
  joinAction: { de: 'Beitreten', en: 'Join' },
} satisfies Record<string, Bilingual>;

/** The placeholder of the code field; the same in both languages. */
export const CODE_PLACEHOLDER = 'MURRA-XXXX-XXXX-XXXX';
