// Texts of the bots screen and the new-bot screen.
import type { Bilingual } from '../../core/text/bilingual';

export const botsTexts = {
  newBot: { de: 'Neuer Bot', en: 'New bot' },
  emptyTitle: { de: 'Deine Murra ist noch leer', en: 'Your murra is still empty' },
  emptyBody: {
    de: 'Leg einen Bot mit einer klaren Aufgabe an. Er bekommt einen eigenen Chat, auf Wunsch einen Rechner und eine Nummer.',
    en: 'Create a bot with a clear job. It gets its own chat and, if you like, a computer and a number.',
  },
  firstBot: { de: 'Ersten Bot anlegen', en: 'Create a first bot' },
  allBots: { de: 'Alle Bots', en: 'All bots' },
  inDetail: { de: 'Im Detail', en: 'In detail' },
  pinned: { de: 'angepinnt', en: 'pinned' },
  colPhone: { de: 'Telefon', en: 'Phone' },
  colComputer: { de: 'Rechner', en: 'Computer' },
  colRoutines: { de: 'Routinen', en: 'Routines' },
  colDone: { de: 'Heute erledigt', en: 'Done today' },
  colCreatedBy: { de: 'Angelegt von', en: 'Created by' },
  noNumber: { de: 'keine Nummer', en: 'no number' },
  noComputer: { de: 'kein Rechner', en: 'no computer' },
} satisfies Record<string, Bilingual>;

/** The face pickers' labels, the same on the new-bot screen and the Profile tab. */
export const faceTexts = {
  shape: { de: 'Gestalt', en: 'Shape' },
  color: { de: 'Farbe', en: 'Colour' },
} satisfies Record<string, Bilingual>;

export const newBotTexts = {
  title: { de: 'Neuer Bot', en: 'New bot' },
  subtitle: {
    de: 'Gib ihm ein Gesicht und eine Aufgabe. Rechner, Nummer und Routinen bekommt er danach im Profil.',
    en: 'Give it a face and a job. It gets a computer, a number and routines afterwards in its profile.',
  },
  name: { de: 'Name', en: 'Name' },
  nameBlank: { de: 'Gib dem Bot einen Namen.', en: 'Give the bot a name.' },
  nameTaken: {
    de: 'Diesen Namen trägt schon ein Bot. Mit @Name muss klar sein, wer gemeint ist.',
    en: 'A bot already has this name. With @name it must be clear who is meant.',
  },
  nameHint: {
    de: 'Kurz und eindeutig, du sprichst ihn mit @Name an.',
    en: 'Short and distinct, you address it with @name.',
  },
  job: { de: 'Aufgabe', en: 'Job' },
  ownRole: { de: 'Eigene Rolle', en: 'Own role' },
  ownRolePlaceholder: { de: 'zum Beispiel Buchhaltung', en: 'for example Bookkeeping' },
  instructions: { de: 'Anweisungen', en: 'Instructions' },
  instructionsHint: {
    de: 'So, wie du es einem neuen Kollegen sagen würdest. Der Bot liest das vor jeder Aufgabe.',
    en: 'The way you would tell a new colleague. The bot reads this before every task.',
  },
  pickerBot: { de: 'dein Bot', en: 'your bot' },
  displayBot: { de: 'Dein Bot', en: 'Your bot' },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  preview: { de: 'Vorschau', en: 'Preview' },
  inChat: { de: 'Im Chat', en: 'In the chat' },
  create: (name: string): Bilingual => ({ de: `${name} erstellen`, en: `Create ${name}` }),
  creating: (name: string): Bilingual => ({
    de: `${name} wird erstellt …`,
    en: `Creating ${name} …`,
  }),
  greeting: (me: string, name: string): Bilingual => ({
    de: `Hallo ${me}, ich bin ${name}. Was soll ich als Erstes übernehmen?`,
    en: `Hi ${me}, I'm ${name}. What should I take on first?`,
  }),
};
