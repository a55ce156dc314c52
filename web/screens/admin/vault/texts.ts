// The vault screen's fixed texts, in German and English.
import type { Bilingual } from '../../../core/text';

const b = (de: string, en: string): Bilingual => ({ de, en });

export const vaultTexts = {
  title: b('Tresor', 'Vault'),
  subtitle: b(
    'Zugangsdaten, die deine Bots in Befehlen auf ihrem Rechner nutzen. Ein Bot kennt nur den Namen: Den Wert setzt Murra Cloud erst beim Befehl ein, und in jeder Ausgabe ist er geschwärzt.',
    'Credentials your bots use in commands on their computer. A bot only knows the name: Murra Cloud puts the value in when the command runs, and every output shows it blacked out.',
  ),
  newEntry: b('Neuer Eintrag', 'New entry'),
  noComputer: b(
    'Einträge wirken nur in Befehlen auf einem Rechner, und noch hat keiner deiner Bots einen.',
    'Entries only work in commands on a computer, and none of your bots has one yet.',
  ),
  setUpComputer: b('Rechner einrichten', 'Set up a computer'),
  entries: b('Einträge', 'Entries'),
  emptyTitle: b('Noch nichts im Tresor', 'Nothing in the vault yet'),
  emptyBody: b(
    'Leg zum Beispiel einen GitHub-Token ab. Deine Bots nutzen ihn in Befehlen, ohne ihn je zu sehen, und du entscheidest, welcher Bot das darf.',
    'Store a GitHub token, for example. Your bots use it in commands without ever seeing it, and you decide which bot may.',
  ),
  addFirst: b('Ersten Eintrag anlegen', 'Add a first entry'),
  botFirst: b('Zuerst einen Bot anlegen', 'Create a bot first'),
  caption: b(
    'So sieht dein Bot es: Der Befehl klappt, der Wert bleibt verborgen.',
    'What your bot sees: the command works, the value stays hidden.',
  ),
  noBotYet: b('Noch kein Bot darf ihn nutzen', 'No bot may use it yet'),
  withoutAsking: b('ohne Rückfrage', 'without asking'),
  neverUsed: b('noch nie genutzt', 'never used'),
  edit: b('Bearbeiten', 'Edit'),
  delete: b('Löschen', 'Delete'),
  deleteBody: b(
    'Deine Bots können den Zugang danach nicht mehr nutzen, und der Wert ist aus Murra verschwunden. Beim Dienst selbst gilt er weiter, bis du ihn dort widerrufst.',
    'Your bots can no longer use it, and the value is gone from Murra. At the service itself it stays valid until you revoke it there.',
  ),
  deleteConfirm: b('Eintrag löschen', 'Delete entry'),
  you: b('dich', 'you'),
  theCreator: b('die Person, die ihn angelegt hat', 'the person who added it'),

  // The entry dialog.
  name: b('Name', 'Name'),
  nameEmpty: b('Gib dem Eintrag einen Namen.', 'Give the entry a name.'),
  nameFormat: b(
    'Großbuchstaben, Ziffern und _, mit einem Buchstaben vorn, 2 bis 64 Zeichen.',
    'Capital letters, digits and _, starting with a letter, 2 to 64 characters.',
  ),
  nameReserved: b(
    'Diesen Namen braucht der Rechner selbst. Nimm einen anderen.',
    'The computer needs this name itself. Choose another.',
  ),
  nameTaken: b('Diesen Namen gibt es im Tresor schon.', 'This name is already in the vault.'),
  nameHintValid: b('Im Befehl heißt er', 'In a command it is'),
  nameHint: b(
    'So heißt die Umgebungsvariable im Befehl, etwa GITHUB_TOKEN.',
    'The name of the environment variable in a command, such as GITHUB_TOKEN.',
  ),
  value: b('Wert', 'Value'),
  newValue: b('Neuer Wert', 'New value'),
  valuePlaceholder: b('Token einfügen', 'Paste the token'),
  newValuePlaceholder: b('Neuen Wert einfügen', 'Paste a new value'),
  showValue: b('Wert zeigen', 'Show value'),
  hideValue: b('Wert verbergen', 'Hide value'),
  valueEmpty: b('Füge den Wert ein, etwa den Token.', 'Paste the value, such as the token.'),
  valueShort: b(
    'Der Wert ist zu kurz, mindestens 4 Zeichen.',
    'The value is too short, at least 4 characters.',
  ),
  valueHintNew: b(
    'Wird verschlüsselt gespeichert. Danach kann ihn niemand mehr anzeigen, auch du nicht.',
    'Stored encrypted. After that nobody can show it again, not even you.',
  ),
  valueHintEdit: b(
    'Leer lassen, dann bleibt der bisherige Wert. Anzeigen lässt er sich nicht mehr, auch für dich nicht.',
    'Leave empty to keep the current value. It cannot be shown again, not even to you.',
  ),
  note: b('Wofür', 'What for'),
  notePlaceholder: b(
    'GitHub, nur Lesen im Repo team/app',
    'GitHub, read-only in the repo team/app',
  ),
  noteHint: b(
    'Hilft deinen Bots, den richtigen Eintrag zu wählen. Sie sehen diese Notiz.',
    'Helps your bots pick the right entry. They see this note.',
  ),
  whoMayUse: b('Wer ihn nutzen darf', 'Who may use it'),
  noBots: b('Noch keine Bots im Team.', 'No bots in the team yet.'),
  noComputerYet: b('Hat noch keinen Rechner', 'Has no computer yet'),
  theEntry: b('den Eintrag', 'the entry'),
  askSwitch: b('Vor jeder Nutzung fragen', 'Ask before every use'),
  askMine: b(
    'Bevor ein Bot einen Befehl damit ausführt, gibst du ihn im Chat frei, nur du. Dafür musst du den Chat sehen: in einer Gruppe oder in deinem eigenen Chat mit dem Bot.',
    'Before a bot runs a command with it, you approve it in the chat, only you. You need to see the chat for that: a group, or your own chat with the bot.',
  ),
  askOff: b(
    'Ohne Rückfrage kann ein Bot den Eintrag jederzeit nutzen, auch in Routinen. Schalte das nur für Zugänge ab, die wenig dürfen.',
    'Without asking, a bot can use the entry at any time, routines included. Only turn this off for access that can do little.',
  ),
  cancel: b('Abbrechen', 'Cancel'),
  putIn: b('In den Tresor legen', 'Put in the vault'),
  save: b('Speichern', 'Save'),

  // Outcomes of the actions.
  saveFailed: b('Der Eintrag wurde nicht gespeichert.', 'The entry was not saved.'),
  changeFailed: b('Die Änderung wurde nicht gespeichert.', 'The change was not saved.'),
  deleteFailed: b('Der Eintrag wurde nicht gelöscht.', 'The entry was not deleted.'),
  limit: b(
    'Ein Workspace hat höchstens 100 Einträge im Tresor.',
    'A workspace has at most 100 vault entries.',
  ),
  theEntryCapital: b('Der Eintrag', 'The entry'),
};

export const stored = (name: string): Bilingual =>
  b(`${name} liegt im Tresor.`, `${name} is in the vault.`);
export const deleted = (name: string): Bilingual =>
  b(`${name} ist gelöscht.`, `${name} is deleted.`);
export const deleteTitle = (name: string): Bilingual => b(`${name} löschen?`, `Delete ${name}?`);
export const editTitle = (name: string): Bilingual => b(`${name} bearbeiten`, `Edit ${name}`);
export const moreLabel = (name: string): Bilingual => b(`${name}: mehr`, `${name}: more`);
export const computerLine = (computer: string): Bilingual =>
  b(`Rechner: ${computer}`, `Computer: ${computer}`);
export const mayUse = (bot: string, name: Bilingual | string): Bilingual =>
  typeof name === 'string'
    ? b(`${bot} darf ${name} nutzen`, `${bot} may use ${name}`)
    : b(`${bot} darf ${name.de} nutzen`, `${bot} may use ${name.en}`);
export const askOther = (owner: Bilingual): Bilingual =>
  b(
    `Bevor ein Bot einen Befehl damit ausführt, gibt ${owner.de} ihn im Chat frei. Der Eintrag gehört ${owner.de}.`,
    `Before a bot runs a command with it, ${owner.en} approves it in the chat. The entry belongs to ${owner.en}.`,
  );
