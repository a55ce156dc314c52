// The computer screens' fixed texts, in German and English.
import type { Bilingual } from '../../core/text';

const both = (s: string): Bilingual => ({ de: s, en: s });

export const texts = {
  // Computers screen.
  title: { de: 'Rechner', en: 'Computers' },
  intro: {
    de: 'Hier arbeiten deine Bots: in Docker auf euren eigenen Geräten.',
    en: 'This is where your bots work: in Docker on your own devices.',
  },
  connect: { de: 'Rechner verbinden', en: 'Connect a computer' },
  yours: { de: 'Deine Rechner', en: 'Your computers' },
  emptyTitle: { de: 'Noch kein Rechner verbunden', en: 'No computer connected yet' },
  emptyBody: {
    de: 'Mit einem Rechner programmieren deine Bots, testen, installieren Werkzeuge und arbeiten mit Dateien. Der Runner wählt sich von deinem Gerät aus ein, du öffnest keinen Port.',
    en: 'With a computer your bots code, test, install tools and work with files. The runner dials out from your device, you open no port.',
  },
  connectFirst: { de: 'Ersten Rechner verbinden', en: 'Connect a first computer' },
  mayDo: { de: 'Was Bots auf deinem Rechner dürfen', en: 'What bots may do on your computer' },
  rules: [
    {
      de: 'In Docker arbeiten sie in einem eigenen Container, mit einem Arbeitsordner, nicht auf deinem System.',
      en: 'In Docker they work in their own container with one working folder, not on your system.',
    },
    {
      de: 'Befehle laufen als eingeschränkter Nutzer; den Schlüssel des Runners sehen sie nicht.',
      en: 'Commands run as a restricted user; they cannot see the runner key.',
    },
    {
      de: 'Dateien bleiben auf deinem Gerät. Murra Cloud bekommt nur, was ein Bot gerade braucht: Befehle mit ihrer Ausgabe, Dateien, die er liest, und Bilder der Seiten in seinem Browser.',
      en: 'Files stay on your device. Murra Cloud gets only what a bot needs right then: commands with their output, files it reads and pictures of the pages in its browser.',
    },
    {
      de: 'Auf Wunsch fragt ein Bot vor jedem Befehl. Einen Bot auf deinen Rechner lassen nur du oder ein Admin.',
      en: 'If you like, a bot asks before every command. Only you or an admin let a bot onto your computer.',
    },
  ] as readonly Bilingual[],
  offline: both('offline'),
  connected: { de: 'verbunden', en: 'connected' },
  name: both('Name'),
  save: { de: 'Sichern', en: 'Save' },
  onThisPc: { de: 'auf diesem PC', en: 'on this PC' },
  lastSeen: { de: 'zuletzt', en: 'last seen' },
  waitingFirstContact: {
    de: 'Wartet auf den ersten Kontakt des Runners',
    en: "Waiting for the runner's first contact",
  },
  startHere: { de: 'Hier starten', en: 'Start here' },
  watchLive: { de: 'Live ansehen', en: 'Watch live' },
  rename: { de: 'Umbenennen', en: 'Rename' },
  newKey: { de: 'Neuen Schlüssel erzeugen', en: 'Create a new key' },
  remove: { de: 'Entfernen', en: 'Remove' },
  removeConfirm: { de: 'Rechner entfernen', en: 'Remove computer' },
  notSaved: { de: 'Nicht gespeichert.', en: 'Not saved.' },
  notRemoved: { de: 'Der Rechner wurde nicht entfernt.', en: 'The computer was not removed.' },
  removed: {
    de: 'Rechner entfernt. Sein Runner hört beim nächsten Abruf auf.',
    en: 'Computer removed. Its runner stops on its next call.',
  },
  neverConnected: { de: 'noch nie verbunden', en: 'never connected' },
  justNow: { de: 'gerade eben', en: 'just now' },

  // Live view.
  viewOf: { de: 'Ansicht des Rechners', en: 'View of the computer' },
  terminal: both('Terminal'),
  browser: both('Browser'),
  clearOutput: { de: 'Ausgabe leeren', en: 'Clear output' },
  terminalOffline: {
    de: 'Der Runner ist gerade nicht verbunden. Sobald er läuft, siehst du hier live, was deine Bots ausführen.',
    en: 'The runner is not connected right now. Once it runs, you see here live what your bots run.',
  },
  terminalReady: {
    de: 'Bereit. Was deine Bots auf diesem Rechner ausführen, erscheint hier live.',
    en: 'Ready. What your bots run on this computer appears here live.',
  },
  address: { de: 'Adresse', en: 'Address' },
  enterAddress: { de: 'Adresse eingeben', en: 'Enter an address' },
  openPage: { de: 'Seite öffnen', en: 'Open the page' },
  blankPage: { de: 'Leere Seite', en: 'Blank page' },
  noPage: { de: 'Noch keine Seite offen', en: 'No page open yet' },
  pageAlt: { de: 'Die Seite im Browser des Rechners', en: "The page in the computer's browser" },
  browserOffline: {
    de: 'Der Rechner ist offline. Sobald sein Runner läuft, siehst du hier, was die Bots im Browser sehen.',
    en: 'The computer is offline. Once its runner runs, you see here what the bots see in the browser.',
  },
  browserEmpty: {
    de: 'Wenn ein Bot im Web arbeitet, siehst du hier live, was er im Browser sieht.',
    en: 'When a bot works on the web, you see here live what it sees in the browser.',
  },
  loading: { de: 'Lädt', en: 'Loading' },
  you: { de: 'Du', en: 'You' },
  back: { de: 'Zurück', en: 'Back' },
  scrollUp: { de: 'Nach oben scrollen', en: 'Scroll up' },
  scrollDown: { de: 'Nach unten scrollen', en: 'Scroll down' },
  handBack: { de: 'An die Bots zurückgeben', en: 'Hand back to the bots' },
  textForPage: { de: 'Text für die Seite', en: 'Text for the page' },
  showText: { de: 'Text zeigen', en: 'Show the text' },
  hideText: { de: 'Text verbergen', en: 'Hide the text' },
  type: { de: 'Tippen', en: 'Type' },
  controlHint: {
    de: 'Klick ins Bild, um auf der Seite zu klicken. Für ein Feld erst hineinklicken, dann tippen. Was du hier tippst und siehst, landet nicht im Chat.',
    en: 'Click the picture to click on the page. For a field, click into it first, then type. What you type and see here does not go into the chat.',
  },
  takeControl: { de: 'Steuerung übernehmen', en: 'Take control' },
  takeHint: {
    de: 'Für einen Login, ein Captcha oder eine Entscheidung, die bei dir liegt. Die Bots warten so lange.',
    en: 'For a login, a captcha or a choice that is yours. The bots wait until you are done.',
  },
  whoMaySteer: {
    de: 'Übernehmen kann den Browser, wer den Rechner verbunden hat, oder ein Admin.',
    en: 'The person who connected the computer, or an admin, can take over the browser.',
  },
  someoneElse: {
    de: 'Jemand anderes steuert den Browser gerade.',
    en: 'Someone else is steering the browser right now.',
  },
  onlyManagers: {
    de: 'Übernehmen kann den Browser nur, wer den Rechner verbunden hat, oder ein Admin.',
    en: 'Only the person who connected the computer, or an admin, can take over the browser.',
  },
  failedTryAgain: {
    de: 'Das hat nicht geklappt. Versuch es noch einmal.',
    en: 'That did not work. Try again.',
  },
  turnRanOut: {
    de: 'Deine Steuerung ist abgelaufen. Übernimm den Browser noch einmal.',
    en: 'Your turn ran out. Take the browser over again.',
  },
  noAnswer: {
    de: 'Der Browser hat nicht geantwortet. Läuft der Rechner?',
    en: 'The browser did not answer. Is the computer running?',
  },

  // Connect dialog.
  connectTitle: { de: 'Rechner verbinden', en: 'Connect a computer' },
  nameField: { de: 'Name für diesen Rechner', en: 'Name for this computer' },
  nameHint: {
    de: 'So erscheint er bei den Bots, zum Beispiel „Büro-PC“ oder „Laptop“.',
    en: 'This is how bots see it, for example "Office PC" or "Laptop".',
  },
  namePlaceholder: { de: 'Büro-PC', en: 'Office PC' },
  thenHere: {
    de: 'Danach richtet die App den Runner auf diesem PC ein, oder du startest ihn mit einem Befehl auf einem anderen Rechner. Den Runner gibt es als offenen Quelltext; er wählt sich von dort aus bei Murra Cloud ein.',
    en: 'Then the app sets the runner up on this PC, or you start it with a command on another computer. The runner is open source; it dials out from there to Murra Cloud.',
  },
  thenBrowser: {
    de: 'Danach bekommst du einen Schlüssel und den Befehl, der den Runner startet. Den Runner gibt es als offenen Quelltext; er wählt sich von deinem Gerät aus bei Murra Cloud ein.',
    en: 'Then you get a key and the command that starts the runner. The runner is open source; it dials out from your device to Murra Cloud.',
  },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  continue: { de: 'Weiter', en: 'Continue' },
  notCreated: { de: 'Der Rechner wurde nicht angelegt.', en: 'The computer was not created.' },
  noNewKey: { de: 'Kein neuer Schlüssel.', en: 'No new key.' },
  creatingKey: { de: 'Erzeugt den Schlüssel …', en: 'Creating the key …' },
  phoneNote: {
    de: 'Auf dem Handy selbst läuft kein Rechner. Richte ihn auf einem PC oder Server ein; was die Bots dort tun, siehst du auch hier.',
    en: 'A phone cannot be the computer itself. Set it up on a PC or server; you see what the bots do there from here too.',
  },
  whereRuns: { de: 'Wo der Runner läuft', en: 'Where the runner runs' },
  modeHere: { de: 'Dieser PC', en: 'This PC' },
  modeServer: { de: 'Anderer Rechner', en: 'Another computer' },
  modeByHand: { de: 'Von Hand', en: 'By hand' },
  liveConnected: { de: 'Verbunden.', en: 'Connected.' },
  liveBuilding: { de: 'Baut den Runner.', en: 'Building the runner.' },
  liveStarting: { de: 'Startet den Runner.', en: 'Starting the runner.' },
  keyWarning: {
    de: 'Der Schlüssel steht im Befehl und wird nur dieses eine Mal gezeigt. Wer ihn hat, kann sich als dieser Rechner ausgeben: nicht teilen, nicht in Code einchecken.',
    en: 'The key is in the command and is shown only this once. Whoever has it can pose as this computer: do not share it, do not commit it to code.',
  },
  copy: { de: 'Kopieren', en: 'Copy' },
  copied: { de: 'Kopiert', en: 'Copied' },
  stepConnected: { de: 'Verbunden', en: 'Connected' },
  stepWait: { de: 'Auf den Runner warten', en: 'Wait for the runner' },
  giveToBot: {
    de: 'Gib den Rechner jetzt einem Bot: im Profil des Bots unter Rechner.',
    en: "Now give the computer to a bot: in the bot's profile under Computer.",
  },
  waitBody: {
    de: 'Sobald der Runner läuft, springt das hier auf verbunden.',
    en: 'As soon as the runner runs, this switches to connected.',
  },
  runInTerminal: { de: 'Im Terminal ausführen', en: 'Run it in a terminal' },
  serverHint: {
    de: 'Auf Linux oder macOS mit Docker, auch auf einem Server per SSH. Das Skript lädt den Runner von Murra Cloud, baut ihn und startet ihn so, dass er Neustarts übersteht.',
    en: 'On Linux or macOS with Docker, also on a server over SSH. The script downloads the runner from Murra Cloud, builds it and starts it so that it survives restarts.',
  },
  whereHere: { de: 'unter „Dieser PC“', en: 'under "This PC"' },
  whereByHand: { de: 'unter „Von Hand“', en: 'under "By hand"' },
  buildOnce: { de: 'Runner bauen (einmal)', en: 'Build the runner (once)' },
  folderHint: {
    de: 'Im Ordner von Orvex Murra, in dem der Unterordner „runner“ liegt.',
    en: 'In the Orvex Murra folder that holds the "runner" subfolder.',
  },
  startRunner: { de: 'Runner starten', en: 'Start the runner' },
  startHint: {
    de: 'Läuft im Hintergrund weiter und startet nach einem Neustart von selbst.',
    en: 'Keeps running in the background and restarts on its own after a reboot.',
  },
  withoutDocker: { de: 'Ohne Docker starten (Node.js)', en: 'Start without Docker (Node.js)' },
  startNode: { de: 'Runner starten (Node.js 22)', en: 'Start the runner (Node.js 22)' },
  backToDocker: { de: 'Zurück zu Docker', en: 'Back to Docker' },
  nodeHintStaged: {
    de: 'In einem Terminal auf diesem PC, Node.js 22 muss installiert sein. Ohne Docker laufen Befehle direkt auf diesem PC, mit deinen Rechten: lass den Bot vor jedem Befehl fragen.',
    en: 'In a terminal on this PC, with Node.js 22 installed. Without Docker commands run directly on this PC with your rights: let the bot ask before every command.',
  },
  nodeHint: {
    de: 'Im Ordner von Orvex Murra, in dem der Unterordner „runner“ liegt. Ohne Docker laufen Befehle direkt auf diesem Gerät, mit deinen Rechten: lass den Bot vor jedem Befehl fragen.',
    en: 'In the Orvex Murra folder that holds the "runner" subfolder. Without Docker commands run directly on this device with your rights: let the bot ask before every command.',
  },
  setUpStep: { de: 'Runner einrichten', en: 'Set up the runner' },
  building: { de: 'Baut den Runner.', en: 'Building the runner.' },
  mayClose: {
    de: 'Du kannst dieses Fenster schließen, es läuft weiter.',
    en: 'You can close this window, it keeps going.',
  },
  startingWithKey: {
    de: 'Startet den Runner mit dem Schlüssel.',
    en: 'Starting the runner with the key.',
  },
  builtAndStarted: {
    de: 'Gebaut und gestartet. Er startet mit dem PC von selbst.',
    en: 'Built and started. It starts with the PC by itself.',
  },
  startedOnly: {
    de: 'Gestartet, gebaut war er schon. Er startet mit dem PC von selbst.',
    en: 'Started; it was built already. It starts with the PC by itself.',
  },
  setUpTodo: {
    de: 'Die App baut den Runner aus ihren eigenen Dateien und startet ihn mit dem Schlüssel. Beim ersten Mal dauert das einige Minuten.',
    en: 'The app builds the runner from its own files and starts it with the key. The first time this takes a few minutes.',
  },
  lookingForDocker: { de: 'Sucht Docker', en: 'Looking for Docker' },
  virtOff: { de: 'Virtualisierung ist ausgeschaltet', en: 'Virtualization is switched off' },
  dockerMissing: { de: 'Docker fehlt auf diesem PC', en: 'Docker is missing on this PC' },
  installerOpen: {
    de: 'Das Installationsfenster ist offen. Windows fragt nach deiner Erlaubnis, danach kann ein Neustart nötig sein. Sobald Docker läuft, geht es hier weiter.',
    en: 'The installer window is open. Windows asks for your permission, and a restart may be needed afterwards. As soon as Docker runs, this continues.',
  },
  installFromWeb: {
    de: 'Installiere Docker von der Webseite und starte es. Sobald es läuft, geht es hier weiter.',
    en: 'Install Docker from the website and start it. As soon as it runs, this continues.',
  },
  dockerIntro: {
    de: 'Der Runner läuft in Docker, abgeschottet von deinem System. Docker Desktop ist für Privatleute und kleine Firmen kostenlos, größere Firmen brauchen eine Lizenz. Podman Desktop ist für alle kostenlos und geht genauso.',
    en: 'The runner works in Docker, sealed off from your system. Docker Desktop is free for individuals and small businesses; larger companies need a licence. Podman Desktop is free for everyone and works the same way.',
  },
  dockerWebsite: { de: 'Docker-Webseite', en: 'Docker website' },
  podmanDesktop: both('Podman Desktop'),
  done: { de: 'Fertig', en: 'Done' },
  connectLater: { de: 'Später verbinden', en: 'Connect later' },
  inBackground: { de: 'Im Hintergrund weiter', en: 'Continue in background' },
  setUpHere: { de: 'Auf diesem PC einrichten', en: 'Set up on this PC' },
  startWithoutDocker: { de: 'Ohne Docker starten', en: 'Start without Docker' },
  settingUp: { de: 'Richtet ein', en: 'Setting up' },
  waitingForRunner: { de: 'Wartet auf den Runner', en: 'Waiting for the runner' },
  tryAgain: { de: 'Erneut versuchen', en: 'Try again' },
  installDesktop: { de: 'Docker Desktop installieren', en: 'Install Docker Desktop' },
  getDocker: { de: 'Docker laden', en: 'Get Docker' },
} satisfies Record<string, Bilingual | readonly Bilingual[]>;

const fill = (t: Bilingual, values: Record<string, string | number>): Bilingual => {
  const put = (s: string) => s.replace(/\{(\w+)\}/g, (m, k: string) => String(values[k] ?? m));
  return { de: put(t.de), en: put(t.en) };
};

export const say = {
  subtitle: (c: number, n: number): Bilingual =>
    n > 0
      ? {
          de: `${texts.intro.de} ${c} von ${n} verbunden.`,
          en: `${texts.intro.en} ${c} of ${n} connected.`,
        }
      : texts.intro,
  moreFor: (name: string) => fill({ de: 'Mehr zu {name}', en: 'More for {name}' }, { name }),
  removeTitle: (name: string) => fill({ de: '{name} entfernen?', en: 'Remove {name}?' }, { name }),
  botsIdle: (names: readonly string[]): Bilingual => ({
    de: `${names.join(', ')} ${names.length === 1 ? 'kann' : 'können'} hier gerade nichts ausführen. Im Chat arbeiten sie weiter.`,
    en: `${names.join(', ')} cannot run anything here right now. They keep working in the chat.`,
  }),
  engineStarting: (engine: string) =>
    fill(
      {
        de: '{E} startet. Der Runner kommt danach von selbst; sonst klick noch einmal auf „Hier starten“.',
        en: '{E} is starting. The runner follows by itself; if not, click "Start here" again.',
      },
      { E: engine },
    ),
  live: (name: string) => both(`Live: ${name}`),
  terminalOf: (name: string) =>
    fill({ de: 'Terminal von {name}', en: 'Terminal of {name}' }, { name }),
  steering: (firstName: string) =>
    fill(
      {
        de: '{name} steuert den Browser gerade. Die Bots warten so lange.',
        en: '{name} is steering the browser right now. The bots wait until then.',
      },
      { name: firstName },
    ),
  newKeyFor: (name: string) =>
    fill({ de: 'Neuer Schlüssel für {name}', en: 'New key for {name}' }, { name }),
  serverNote: (url: string, where: Bilingual): Bilingual => ({
    de: `Diese Murra Cloud läuft nur auf einem einzelnen Rechner (${url}). Andere Rechner erreichen sie nicht: Richte den Runner auf dem Rechner ein, auf dem sie läuft, ${where.de}.`,
    en: `This Murra Cloud runs on a single computer only (${url}). Other computers cannot reach it: set the runner up on the computer it runs on, ${where.en}.`,
  }),
  buildingStep: (n: number, m: number) =>
    fill(
      { de: 'Baut den Runner, Schritt {n} von {m}.', en: 'Building the runner, step {n} of {m}.' },
      { n, m },
    ),
  engineRunning: (engine: string, version: string) =>
    fill({ de: '{E} {v} läuft', en: '{E} {v} is running' }, { E: engine, v: version }),
  virtBody: (engine: string) =>
    fill(
      {
        de: '{E} braucht die Virtualisierung des Prozessors, und die ist im BIOS dieses PCs ausgeschaltet. Schalte sie dort ein, oft heißt sie „Intel VT-x“, „AMD-V“ oder „SVM“, und starte den PC neu. Bis dahin läuft der Runner auch ohne Docker, direkt auf diesem PC.',
        en: '{E} needs the processor\'s virtualization, and it is switched off in this PC\'s BIOS. Switch it on there, often called "Intel VT-x", "AMD-V" or "SVM", and restart the PC. Until then the runner also works without Docker, directly on this PC.',
      },
      { E: engine },
    ),
  engineStartingTitle: (engine: string) =>
    fill({ de: '{E} startet', en: '{E} is starting' }, { E: engine }),
  engineNotStarted: (engine: string) =>
    fill({ de: '{E} ist nicht gestartet', en: '{E} is not started' }, { E: engine }),
  engineStartingBody: (engine: string) =>
    fill(
      {
        de: '{E} startet, das dauert meist unter einer Minute. Hier geht es dann von selbst weiter.',
        en: '{E} is starting, usually in under a minute. This continues by itself.',
      },
      { E: engine },
    ),
  engineInstalled: (engine: string) =>
    fill(
      {
        de: '{E} ist installiert. Starte es, dann geht es weiter.',
        en: '{E} is installed. Start it to continue.',
      },
      { E: engine },
    ),
  startEngine: (engine: string) => fill({ de: '{E} starten', en: 'Start {E}' }, { E: engine }),
  engineOutput: (engine: string) =>
    fill({ de: 'Ausgabe von {E}', en: '{E} output' }, { E: engine }),
  setUpDone: (name: string): Bilingual => ({
    de: `Der Runner von „${name}“ läuft auf diesem PC.`,
    en: `The runner of "${name}" runs on this PC.`,
  }),
  setUpFailed: (name: string, text: Bilingual): Bilingual => ({
    de: `„${name}“ wurde nicht eingerichtet: ${text.de}`,
    en: `"${name}" was not set up: ${text.en}`,
  }),
};
