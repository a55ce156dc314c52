// The integrations screen's fixed texts, in German and English.
import type { Bilingual } from '../../../core/text';

const b = (de: string, en: string): Bilingual => ({ de, en });

export const integrationTexts = {
  title: b('Integrationen', 'Integrations'),
  subtitle: b(
    'Die Dienste aus deinem Orvex-Konto. Fragst du einen Bot, liest er dort nach; ändern darf er nur, was du im Chat freigibst.',
    'The services in your Orvex account. When you ask a bot, it looks things up there; it only changes what you approve in the chat.',
  ),
  refresh: b('Aktualisieren', 'Refresh'),
  connect: b('In Orvex verbinden', 'Connect in Orvex'),
  botsNotYet: b(
    'Deine Bots sehen diese Integrationen noch nicht.',
    'Your bots do not see these integrations yet.',
  ),
  botsNotYetBody: b(
    'Erlaubst du es, lesen sie hier nach, wenn du sie fragst, und ändern nur, was du freigibst. Was sie lesen, geht wie jede Nachricht über euren Schlüssel an das KI-Modell des Bots.',
    'If you allow it, they look things up here when you ask and only change what you approve. What they read goes to the bot’s AI model through your key, like every message.',
  ),
  allowBots: b('Bots erlauben', 'Allow bots'),
  readOnlyTitle: b(
    'Deine Orvex-Verbindung darf nur lesen.',
    'Your Orvex connection may only read.',
  ),
  readOnlyBody: b(
    'Zum Testen, Löschen und für die Rechte braucht Murra „Lesen und ändern“. Melde dich neu an und wähle das bei Orvex unter Zugriff.',
    'To test, delete and set permissions Murra needs "Read and change". Sign in again and choose it under Access at Orvex.',
  ),
  connected: b('Verbunden', 'Connected'),
  loading: b('Integrationen werden geladen', 'Loading integrations'),
  loadFailed: b('Die Integrationen sind nicht geladen', 'The integrations did not load'),
  noAnswer: b('Orvex hat nicht geantwortet.', 'Orvex did not answer.'),
  tryAgain: b('Versuch es gleich noch einmal.', 'Try again in a moment.'),
  loadAgain: b('Erneut laden', 'Load again'),
  emptyTitle: b('Noch keine Integration verbunden', 'No integration connected yet'),
  emptyBody: b(
    'Verbinde Kalender, CRM, Ticketsystem oder Shop in Orvex. Danach stehen sie hier, und deine Bots können sie nutzen.',
    'Connect a calendar, CRM, help desk or shop in Orvex. Then they show up here and your bots can use them.',
  ),
  paused: b('pausiert', 'paused'),
  active: b('aktiv', 'active'),
  notUsed: b('noch nicht genutzt', 'not used yet'),
  pausedPanel: b(
    'Pausiert: Bots und Agenten nutzen sie erst wieder, wenn du sie in Orvex einschaltest.',
    'Paused: bots and agents use it again once you switch it on in Orvex.',
  ),
  testOk: b('Die Verbindung steht.', 'The connection works.'),
  testFailed: b('Die Verbindung klappt nicht.', 'The connection fails.'),
  mayDo: b('Was Bots und Agenten hier dürfen', 'What bots and agents may do here'),
  permissionsFailed: b(
    'Die Rechte sind nicht geladen. Schließe und öffne die Integration, um es noch einmal zu versuchen.',
    'The permissions did not load. Close and open the integration to try again.',
  ),
  noPermissions: b(
    'Für diese Art von Integration legt Orvex keine einzelnen Rechte fest: Agenten nutzen alle ihre Aktionen. Ändern dürfen Bots trotzdem nur mit deiner Freigabe.',
    'Orvex sets no separate permissions for this kind of integration: agents use all of its actions. Bots still only change things with your approval.',
  ),
  invalid: b(
    'Diese Rechte sind beschädigt, deshalb ist gerade keine Aktion erlaubt. Wähle eine Stufe, um sie neu zu setzen.',
    'These permissions are damaged, so no action is allowed right now. Choose a level to set them again.',
  ),
  presetChoice: b('Rechte für diese Integration', 'Permissions for this integration'),
  saving: b('Speichert', 'Saving'),
  custom: b('Eigene Auswahl aus Orvex.', 'A custom selection from Orvex.'),
  presetFailed: b('Die Rechte sind nicht gespeichert.', 'The permissions were not saved.'),
  actions: b('Aktionen', 'Actions'),
  hubOutdated: b(
    'Die einzelnen Aktionen zeigt Orvex ab der nächsten Version. Deine Agenten nutzen die Integration weiter wie eingerichtet.',
    'Orvex shows the single actions from its next version on. Your agents keep using the integration as set up.',
  ),
  actionsFailed: b('Die Aktionen sind nicht geladen.', 'The actions did not load.'),
  noActions: b(
    'Orvex nennt für diese Integration keine einzelnen Aktionen.',
    'Orvex lists no single actions for this integration.',
  ),
  search: b('Aktionen durchsuchen', 'Search actions'),
  searchPlaceholder: b('Aktion suchen', 'Find an action'),
  noMatch: b('Keine Aktion passt zur Suche.', 'No action matches the search.'),
  blockedAbove: b('Gesperrt durch die Rechte oben.', 'Blocked by the permissions above.'),
  blocked: b('gesperrt', 'blocked'),
  delete: b('Löschen', 'Delete'),
  test: b('Verbindung testen', 'Test connection'),
  testDidNotRun: b('Der Test lief nicht.', 'The test did not run.'),
  deleteBody: b(
    'Die Integration wird in Orvex gelöscht. Agenten und Bots, die sie nutzen, können das danach nicht mehr. Rückgängig machen lässt sich das nicht; neu verbinden kannst du sie in Orvex.',
    'The integration is deleted in Orvex. Agents and bots that use it can no longer do so. This cannot be undone; you can connect it again in Orvex.',
  ),
  deleteConfirm: b('Integration löschen', 'Delete integration'),
  deleteFailed: b('Die Integration ist nicht gelöscht.', 'The integration was not deleted.'),
};

export const ACCESS_LEVELS = [
  {
    access: 'read',
    title: b('Lesen', 'Read'),
    hint: b('Bots nutzen das, wenn du sie fragst.', 'Bots use these when you ask.'),
  },
  {
    access: 'write',
    title: b('Ändern', 'Change'),
    hint: b('Bots fragen dich vorher im Chat.', 'Bots ask you in the chat first.'),
  },
  {
    access: 'delete',
    title: b('Löschen', 'Delete'),
    hint: b('Bots fragen dich vorher im Chat.', 'Bots ask you in the chat first.'),
  },
  {
    access: 'admin',
    title: b('Verwalten', 'Manage'),
    hint: b('Bots fragen dich vorher im Chat.', 'Bots ask you in the chat first.'),
  },
] as const;

export const PRESETS = [
  { preset: 'read', label: b('Nur lesen', 'Read only') },
  { preset: 'read_write', label: b('Lesen und ändern', 'Read and change') },
  { preset: 'full', label: b('Alles', 'Everything') },
] as const;

export const lastUsed = (when: Bilingual): Bilingual =>
  b(`zuletzt genutzt ${when.de}`, `last used ${when.en}`);
export const allowedOf = (allowed: number, total: number): Bilingual =>
  b(
    `${allowed} von ${total} Aktionen erlaubt. Das gilt auch für deine Agenten in Orvex.`,
    `${allowed} of ${total} actions allowed. This also applies to your agents in Orvex.`,
  );
export const deleteTitle = (name: string): Bilingual => b(`${name} löschen?`, `Delete ${name}?`);
export const deletedToast = (name: string): Bilingual =>
  b(`${name} ist gelöscht.`, `${name} is deleted.`);
