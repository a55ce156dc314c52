// The chat screen's own texts, German and English.
export const texts = {
  goneTitle: { de: 'Diesen Chat gibt es nicht mehr', en: 'This chat no longer exists' },
  goneBody: {
    de: 'Vielleicht wurde der Bot oder die Gruppe gelöscht. Deine anderen Chats sind in der Seitenleiste.',
    en: 'The bot or the group may have been deleted. Your other chats are in the sidebar.',
  },
  toOverview: { de: 'Zur Übersicht', en: 'Go to overview' },
  backToChats: { de: 'Zurück zu den Chats', en: 'Back to chats' },
  profile: { de: 'Profil', en: 'Profile' },
  showDetails: { de: 'Details anzeigen', en: 'Show details' },
  details: { de: 'Details', en: 'Details' },
  transcript: { de: 'Mitschrift', en: 'Transcript' },
  formerMember: { de: 'Ehemaliges Mitglied', en: 'Former member' },
  aBot: { de: 'Ein Bot', en: 'A bot' },
  writing: { de: 'schreibt', en: 'writing' },
  showOutput: { de: 'Ausgabe anzeigen', en: 'Show output' },
  routine: { de: 'Routine', en: 'Routine' },
  loadOlder: { de: 'Ältere Nachrichten laden', en: 'Load older messages' },
  loading: { de: 'Lädt …', en: 'Loading …' },
  decline: { de: 'Ablehnen', en: 'Decline' },
  differently: { de: 'Anders machen', en: 'Do it differently' },
  send: { de: 'Senden', en: 'Send' },
  botsHere: { de: 'Bots in diesem Chat', en: 'Bots in this chat' },
  dictate: { de: 'Diktieren', en: 'Dictate' },
  inProgress: { de: 'läuft', en: 'in progress' },
  messages: { de: 'Nachrichten', en: 'Messages' },
  noBotInGroup: {
    de: 'Noch kein Bot in dieser Gruppe. Hol einen über die Mitglieder rechts dazu.',
    en: 'No bot in this group yet. Add one under the members on the right.',
  },
  oneBotInGroup: {
    de: 'Sprich einen Bot mit @ an, zum Beispiel @{bot}. Ist nur ein Bot in der Gruppe, antwortet er auf alles.',
    en: 'Address a bot with @, for example @{bot}. With only one bot in the group, it answers everything.',
  },
  botsInGroup: {
    de: 'Sprich einen Bot mit @ an, zum Beispiel @{bot}. Die Bots geben sich hier auch gegenseitig Arbeit ab, sichtbar für alle.',
    en: 'Address a bot with @, for example @{bot}. The bots here also hand work to each other, in plain sight.',
  },
  firstTask: { de: 'Schreib {name} deine erste Aufgabe', en: 'Give {name} a first task' },
  thinksClaude: {
    de: 'denkt mit Claude und sucht im Web',
    en: 'thinks with Claude and searches the web',
  },
  thinksModel: {
    de: 'denkt mit {model} und liest Webseiten',
    en: 'thinks with {model} and reads web pages',
  },
  runsCommands: {
    de: 'führt Befehle auf seinem Rechner aus',
    en: 'runs commands on its computer',
  },
  calls: {
    de: 'ruft von {number} an, nach deiner Freigabe',
    en: 'calls from {number}, after your approval',
  },
} as const;

/** `text` with every {key} replaced by its value. */
export function fill(
  text: { readonly de: string; readonly en: string },
  values: Record<string, string | number>,
): { de: string; en: string } {
  const put = (s: string) =>
    s.replace(/\{(\w+)\}/g, (all, key: string) => String(values[key] ?? all));
  return { de: put(text.de), en: put(text.en) };
}

/** "{n} Mensch(en), {m} Bot(s)". */
export function membersLine(people: number, bots: number): { de: string; en: string } {
  return {
    de: `${people} ${people === 1 ? 'Mensch' : 'Menschen'}, ${bots} ${bots === 1 ? 'Bot' : 'Bots'}`,
    en: `${people} ${people === 1 ? 'person' : 'people'}, ${bots} ${bots === 1 ? 'bot' : 'bots'}`,
  };
}

/** Call state text: live, missed, failed, anything else ended. */
export function callStateText(state: string): { de: string; en: string } {
  if (state === 'live') return { de: 'läuft', en: 'in progress' };
  if (state === 'missed') return { de: 'nicht erreicht', en: 'not reached' };
  if (state === 'failed') return { de: 'fehlgeschlagen', en: 'failed' };
  return { de: 'beendet', en: 'ended' };
}
