// Texts of the bot screen and its tabs.
import type { Bilingual } from '../../../core/text/bilingual';

type Text = Bilingual;

export const botTexts = {
  goneTitle: { de: 'Diesen Bot gibt es nicht mehr', en: 'This bot no longer exists' },
  goneBody: {
    de: 'Er wurde gelöscht. Was er in Gruppen geschrieben hat, bleibt dort.',
    en: 'It was deleted. What it wrote in groups stays there.',
  },
  goneLink: { de: 'Zur Murra', en: 'Go to the murra' },
  createdBy: (name: string): Text => ({ de: `angelegt von ${name}`, en: `created by ${name}` }),
  formerMember: { de: 'einem früheren Mitglied', en: 'a former member' },
  openChat: { de: 'Chat öffnen', en: 'Open chat' },
  more: { de: 'Mehr', en: 'More' },
  pin: { de: 'In der Seitenleiste anpinnen', en: 'Pin to sidebar' },
  unpin: { de: 'Aus der Seitenleiste lösen', en: 'Unpin from sidebar' },
  deleteEntry: (name: string): Text => ({ de: `${name} löschen`, en: `Delete ${name}` }),
  deleteTitle: (name: string): Text => ({ de: `${name} löschen?`, en: `Delete ${name}?` }),
  deleteBody: (name: string, phone: boolean): Text => ({
    de: `${name} hört sofort auf zu arbeiten. Die Direktchats mit ${name} und die Routinen werden gelöscht${phone ? ', die Nummer bekommt ihren vorigen Sprachagenten zurück' : ''}. Was ${name} in Gruppen geschrieben hat, bleibt. Das lässt sich nicht rückgängig machen.`,
    en: `${name} stops working right away. The direct chats with ${name} and its routines are deleted${phone ? ', the number gets its previous voice agent back' : ''}. What ${name} wrote in groups stays. This cannot be undone.`,
  }),
  deleteConfirm: { de: 'Löschen', en: 'Delete' },
  sections: { de: 'Bereiche', en: 'Sections' },
};

export const overviewTexts = {
  canDo: { de: 'Was der Bot kann', en: 'What the bot can do' },
  thinkSearch: { de: 'Denken und im Web suchen', en: 'Think and search the web' },
  thinkRead: { de: 'Denken und Webseiten lesen', en: 'Think and read web pages' },
  withHosted: (model: string): Text => ({
    de: `Mit ${model}, bezahlt aus dem Orvex-Guthaben.`,
    en: `With ${model}, paid from the Orvex balance.`,
  }),
  withKey: (model: string): Text => ({
    de: `Mit ${model}, über den Schlüssel des Workspaces.`,
    en: `With ${model}, using the workspace's key.`,
  }),
  hostedOff: {
    de: 'Modelle über Orvex sind gerade nicht verfügbar. Wähle im Steckbrief ein Modell mit eigenem Schlüssel.',
    en: 'Models via Orvex are not available right now. Pick a model with a key of your own in the profile.',
  },
  keyOrHosted: {
    de: 'Braucht einen Schlüssel in den Einstellungen, oder du wählst im Steckbrief ein Modell über Orvex.',
    en: 'Needs a key in the settings, or you pick a model via Orvex in the profile.',
  },
  needsClaude: {
    de: 'Braucht einen Claude-Schlüssel in den Einstellungen.',
    en: 'Needs a Claude key in the settings.',
  },
  needsKey: (provider: string): Text => ({
    de: `Braucht einen Schlüssel für ${provider} in den Einstellungen.`,
    en: `Needs a key for ${provider} in the settings.`,
  }),
  changeModel: { de: 'Modell ändern', en: 'Change model' },
  setUp: { de: 'Einrichten', en: 'Set up' },
  worksOn: (name: string): Text => ({ de: `Arbeitet auf ${name}`, en: `Works on ${name}` }),
  noComputer: { de: 'Kein Rechner', en: 'No computer' },
  connected: { de: 'verbunden', en: 'connected' },
  offline: { de: 'offline', en: 'offline' },
  asksCommands: { de: 'fragt vor jedem Befehl', en: 'asks before every command' },
  runsCommands: { de: 'führt Befehle selbst aus', en: 'runs commands on its own' },
  computerNone: {
    de: 'Mit einem Rechner führt er Befehle aus und arbeitet mit Dateien.',
    en: 'With a computer it runs commands and works with files.',
  },
  change: { de: 'Ändern', en: 'Change' },
  assign: { de: 'Zuweisen', en: 'Assign' },
  noNumber: { de: 'Keine Nummer', en: 'No number' },
  callsInbound: { de: 'ruft an und nimmt Anrufe an', en: 'calls and answers calls' },
  callsApproval: { de: 'ruft an, nach Freigabe', en: 'calls, after approval' },
  phoneNone: {
    de: 'Mit einer Orvex-Nummer telefoniert er für dich.',
    en: 'With an Orvex number it makes calls for you.',
  },
  alwaysOn: { de: 'Dauerbetrieb', en: 'Always on' },
  alwaysOnOn: {
    de: 'Schaut alle 30 Minuten nach, ob in seinen Chats etwas fällig ist, und meldet sich dann selbst. Ohne Neuigkeiten nur alle 3 Stunden. Jede Prüfung zählt zum KI-Budget.',
    en: 'Checks every 30 minutes whether something is due in its chats and then speaks up on its own. Without news only every 3 hours. Every check counts toward the AI budget.',
  },
  alwaysOnOff: {
    de: 'Auf Wunsch schaut der Bot alle 30 Minuten selbst nach, ob in seinen Chats etwas fällig ist, und meldet sich dann.',
    en: 'If you like, the bot checks every 30 minutes whether something is due in its chats and then speaks up.',
  },
  alwaysOnWho: {
    de: 'Umschalten können die Person, die ihn angelegt hat, und Admins.',
    en: 'The person who created it and admins can switch this.',
  },
  recently: { de: 'Zuletzt', en: 'Recently' },
  call: { de: 'Anruf', en: 'Call' },
  nothingYet: {
    de: 'Noch nichts erledigt. Schreib im Chat, was zu tun ist.',
    en: 'Nothing done yet. Say in the chat what needs doing.',
  },
  routines: { de: 'Routinen', en: 'Routines' },
  newRoutine: { de: 'Neue Routine', en: 'New routine' },
  paused: { de: 'pausiert', en: 'paused' },
  noRoutines: {
    de: 'Noch keine. Mit einer Routine erledigt der Bot Aufgaben von selbst, zum Beispiel jeden Morgen.',
    en: 'None yet. With a routine the bot handles tasks on its own, for example every morning.',
  },
};

export const profileTexts = {
  name: { de: 'Name', en: 'Name' },
  nameHint: { de: 'Du sprichst ihn mit @Name an.', en: 'You address it with @name.' },
  nameTaken: { de: 'Diesen Namen trägt schon ein Bot.', en: 'A bot already has this name.' },
  job: { de: 'Aufgabe', en: 'Job' },
  jobPlaceholder: { de: 'zum Beispiel Recherche', en: 'for example Research' },
  instructions: { de: 'Anweisungen', en: 'Instructions' },
  instructionsHint: (name: string): Text => ({
    de: `${name} liest das vor jeder Aufgabe. Schreib so, wie du es einem neuen Kollegen sagen würdest.`,
    en: `${name} reads this before every task. Write it the way you would tell a new colleague.`,
  }),
  save: { de: 'Speichern', en: 'Save' },
  discard: { de: 'Verwerfen', en: 'Discard' },
  saved: { de: 'Gespeichert.', en: 'Saved.' },
};

export const asksTexts = {
  asksFirst: (name: string): Text => ({ de: `${name} fragt vorher`, en: `${name} asks first` }),
  enforced: {
    de: 'Diese Schalter setzt Murra selbst durch: Ohne Ja passiert es nicht.',
    en: 'Murra enforces these switches itself: without a yes, it does not happen.',
  },
  commands: { de: 'Befehle ausführen', en: 'Running commands' },
  commandsBody: (computer: string): Text => ({
    de: `Auf ${computer}. Jeder Befehl erscheint erst als Karte im Chat.`,
    en: `On ${computer}. Every command shows up as a card in the chat first.`,
  }),
  noComputerYet: {
    de: 'Gilt, sobald er einen Rechner hat.',
    en: 'Applies once it has a computer.',
  },
  writes: { de: 'Dateien schreiben', en: 'Writing files' },
  writesBody: {
    de: 'Du siehst Pfad und Inhalt, bevor etwas auf dem Rechner landet. Lesen geht ohne Rückfrage.',
    en: 'You see path and content before anything lands on the computer. Reading needs no approval.',
  },
  memory: { de: 'Sich etwas merken', en: 'Keeping a memory' },
  memoryBody: {
    de: 'Erinnerungen fürs Team gibt jemand aus dem Chat frei, private nur die Person selbst.',
    en: 'Someone in the chat approves memories for the team; private ones only the person themselves.',
  },
  calling: { de: 'Anrufen', en: 'Calling' },
  callingBody: {
    de: 'Fragt immer die Person, der die Nummer gehört.',
    en: 'Always asks the person the number belongs to.',
  },
  orvex: { de: 'In Orvex etwas ändern', en: 'Changing something in Orvex' },
  orvexBody: {
    de: 'Fragt immer die Person, der das Konto gehört.',
    en: 'Always asks the person the account belongs to.',
  },
  always: { de: 'immer', en: 'always' },
  onlyConnector: (name: string): Text => ({
    de: `Ausschalten kann das nur ${name} oder ein Admin.`,
    en: `Only ${name} or an admin can turn this off.`,
  }),
  computerOwner: { de: 'wem der Rechner gehört', en: 'the owner of the computer' },
  yourRules: { de: 'Eure Regeln', en: 'Your rules' },
  rulesNote: (name: string): Text => ({
    de: `${name} liest sie vor jeder Aufgabe und fragt dann mit einer Karte im Chat. Anders als die Schalter oben prüft Murra sie nicht selbst: Was wirklich nicht passieren darf, gehört nach oben.`,
    en: `${name} reads them before every task and then asks with a card in the chat. Unlike the switches above, Murra does not check them itself: what must never happen belongs above.`,
  }),
  asksBefore: { de: 'Fragt, bevor er', en: 'Asks before it' },
  rule: (rule: string): Text => ({ de: `Fragt, bevor er ${rule}`, en: `Asks before it ${rule}` }),
  removeRule: (rule: string): Text => ({
    de: `Regel „${rule}“ entfernen`,
    en: `Remove rule "${rule}"`,
  }),
  newRule: { de: 'Neue Regel', en: 'New rule' },
  rulePlaceholder: { de: 'Termine absagt', en: 'cancels appointments' },
  addRule: { de: 'Regel hinzufügen', en: 'Add rule' },
  rulesFull: {
    de: 'Das sind 20 Regeln, mehr gehen nicht. Fass ähnliche zusammen.',
    en: 'That is 20 rules, the most there can be. Combine similar ones.',
  },
};

export const computerTexts = {
  noneTitle: { de: 'Noch kein Rechner im Workspace', en: 'No computer in the workspace yet' },
  noneBody: {
    de: 'Verbinde einen Rechner mit dem Murra-Runner. Danach kannst du ihn hier dem Bot geben.',
    en: 'Connect a computer with the Murra runner. Then you can give it to the bot here.',
  },
  connect: { de: 'Rechner verbinden', en: 'Connect a computer' },
  worksOn: { de: 'Arbeitet auf', en: 'Works on' },
  worksOnHint: {
    de: 'Auf fremde Rechner lassen nur die Person, die ihn verbunden hat, oder ein Admin.',
    en: 'Only the person who connected a computer, or an admin, lets bots onto it.',
  },
  none: { de: 'Kein Rechner', en: 'No computer' },
  of: (name: string): Text => ({ de: ` · von ${name}`, en: ` · of ${name}` }),
  askEvery: { de: 'Vor jedem Befehl fragen', en: 'Ask before every command' },
  askBoth: {
    de: 'Jeder Befehl und jede Datei, die er schreibt, erscheint erst als Freigabe im Chat. Lesen geht ohne Rückfrage.',
    en: 'Every command and every file it writes shows up as an approval in the chat first. Reading needs no approval.',
  },
  askCommandsOnly: {
    de: 'Jeder Befehl erscheint erst als Freigabe im Chat. Dateien lesen und schreiben geht ohne Rückfrage.',
    en: 'Every command shows up as an approval in the chat first. Reading and writing files needs no approval.',
  },
  askOff: {
    de: 'Der Bot führt Befehle selbst aus. Du siehst jeden im Terminal und in seinen Arbeitsschritten.',
    en: 'The bot runs commands on its own. You see each one in the terminal and in its steps.',
  },
  onlyOwner: {
    de: 'Ausschalten kann das nur, wem der Rechner gehört, oder ein Admin.',
    en: 'Only the owner of the computer, or an admin, can turn this off.',
  },
  fromVault: { de: 'Aus dem Tresor', en: 'From the vault' },
  noCredentials: (name: string): Text => ({
    de: `${name} darf noch keine Zugangsdaten nutzen.`,
    en: `${name} may not use any credentials yet.`,
  }),
  chooseInVault: { de: 'Im Tresor festlegen', en: 'Choose in the vault' },
};
