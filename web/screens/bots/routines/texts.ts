// The routines screen's and dialog's own texts.
import { bilingual, type Bilingual } from '../../../core/text/bilingual';

export const routineTexts = {
  title: bilingual('Routinen', 'Routines'),
  newRoutine: bilingual('Neue Routine', 'New routine'),
  scheduled: bilingual('Geplant', 'Scheduled'),
  emptyTitle: bilingual('Noch keine Routinen', 'No routines yet'),
  emptyWithBots: bilingual(
    'Zum Beispiel: jeden Werktag um 8 die wichtigsten Nachrichten deiner Branche zusammenfassen. Das Ergebnis kommt in den Chat.',
    'For example: every weekday at 8, sum up the most important news in your industry. The result arrives in the chat.',
  ),
  createFirst: bilingual('Erste Routine anlegen', 'Create a first routine'),
  emptyWithoutBots: bilingual(
    'Leg zuerst einen Bot an, dann kann er Aufgaben von selbst erledigen.',
    'Create a bot first, then it can handle tasks on its own.',
  ),
  createBot: bilingual('Bot anlegen', 'Create a bot'),
  nextRun: bilingual('nächster Lauf', 'next run'),
  paused: bilingual('pausiert', 'paused'),
  inTheChat: bilingual('im Chat', 'in the chat'),
  runNow: bilingual('Jetzt ausführen', 'Run now'),
  more: bilingual('Mehr', 'More'),
  edit: bilingual('Bearbeiten', 'Edit'),
  delete: bilingual('Löschen', 'Delete'),
  deleteBody: bilingual(
    'Die Routine läuft danach nicht mehr. Was sie bisher in den Chat geschrieben hat, bleibt.',
    'The routine stops running. What it wrote to the chat so far stays.',
  ),
  deleteConfirm: bilingual('Routine löschen', 'Delete routine'),
  editRoutine: bilingual('Routine bearbeiten', 'Edit routine'),
  who: bilingual('Wer macht es', 'Who does it'),
  where: bilingual('Wohin das Ergebnis kommt', 'Where the result goes'),
  myChat: bilingual('Mein Chat mit dem Bot', 'My chat with the bot'),
  name: bilingual('Name', 'Name'),
  namePlaceholder: bilingual('Morgen-Briefing', 'Morning briefing'),
  nameMissing: bilingual('Gib der Routine einen kurzen Namen.', 'Give the routine a short name.'),
  what: bilingual('Was der Bot tun soll', 'What the bot should do'),
  promptPlaceholder: bilingual(
    'Fass mir die wichtigsten Nachrichten zu Telefonie und KI von gestern zusammen, mit Links.',
    "Sum up yesterday's most important news on telephony and AI, with links.",
  ),
  promptHint: bilingual(
    'So, als würdest du es ihm im Chat schreiben.',
    'As if you wrote it to the bot in the chat.',
  ),
  promptMissing: bilingual(
    'Beschreib kurz, was passieren soll.',
    'Describe briefly what should happen.',
  ),
  when: bilingual('Wann', 'When'),
  rhythm: bilingual('Rhythmus', 'Rhythm'),
  hourly: bilingual('Stündlich', 'Hourly'),
  daily: bilingual('Täglich', 'Daily'),
  weekdays: bilingual('Werktags', 'Weekdays'),
  weekly: bilingual('Wöchentlich', 'Weekly'),
  weekday: bilingual('Wochentag', 'Weekday'),
  minute: bilingual('Minute', 'Minute'),
  time: bilingual('Uhrzeit', 'Time'),
  approvalNote: bilingual(
    'Anrufe und, wenn eingestellt, Befehle fragen auch in Routinen erst um Freigabe. Die Anfrage erscheint unter „Braucht dich“.',
    'Calls and, when set, commands ask for approval in routines too. The request shows up under "Needs you".',
  ),
  cancel: bilingual('Abbrechen', 'Cancel'),
  create: bilingual('Routine anlegen', 'Create routine'),
  save: bilingual('Speichern', 'Save'),
};

/** The header's line with the number of enabled routines. */
export function routinesSubtitle(enabled: number): Bilingual {
  if (enabled === 1) {
    return bilingual(
      'Aufgaben, die deine Bots von selbst erledigen. Eine läuft, die Ergebnisse landen im Chat.',
      'Tasks your bots do on their own. 1 is running, results land in the chat.',
    );
  }
  return bilingual(
    `Aufgaben, die deine Bots von selbst erledigen. ${enabled} laufen, die Ergebnisse landen im Chat.`,
    `Tasks your bots do on their own. ${enabled} are running, results land in the chat.`,
  );
}

export function zoneLine(zone: string): Bilingual {
  return bilingual(
    `Zeiten gelten in der Zeitzone des Workspaces: ${zone}. Ändern kannst du sie in den Einstellungen.`,
    `Times are in the workspace's time zone: ${zone}. You can change it in the settings.`,
  );
}

export function deleteTitle(title: Bilingual): Bilingual {
  return bilingual(`„${title.de}“ löschen?`, `Delete "${title.en}"?`);
}

export function switchLabel(title: Bilingual): Bilingual {
  return bilingual(`${title.de} aktiv`, `${title.en} active`);
}

export function groupOption(title: Bilingual): Bilingual {
  return bilingual(`Gruppe: ${title.de}`, `Group: ${title.en}`);
}

export function offlineWarning(computer: string): Bilingual {
  return bilingual(
    `${computer} ist offline, Befehle warten`,
    `${computer} is offline, commands wait`,
  );
}
