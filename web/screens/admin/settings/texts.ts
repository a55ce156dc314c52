// The settings screen's fixed texts (frame, appearance, workspace and account), in German and English.
import type { Bilingual } from '../../../core/text';

export const settingsTexts = {
  title: { de: 'Einstellungen', en: 'Settings' },

  appearance: { de: 'Darstellung', en: 'Appearance' },
  lightOrDark: { de: 'Hell oder dunkel', en: 'Light or dark' },
  system: { de: 'Wie das System', en: 'System' },
  light: { de: 'Hell', en: 'Light' },
  dark: { de: 'Dunkel', en: 'Dark' },
  language: { de: 'Sprache', en: 'Language' },

  workspace: { de: 'Workspace', en: 'Workspace' },
  name: { de: 'Name', en: 'Name' },
  nameLabel: { de: 'Name des Workspaces', en: 'Workspace name' },
  onlyAdmins: { de: 'Ändern können Inhaber und Admins.', en: 'Owners and admins can change it.' },
  save: { de: 'Speichern', en: 'Save' },
  nameSaved: { de: 'Name gespeichert.', en: 'Name saved.' },
  timeZone: { de: 'Zeitzone', en: 'Time zone' },
  timeZoneHint: {
    de: 'Routinen laufen zu den Zeiten in dieser Zeitzone.',
    en: 'Routines run at the times in this time zone.',
  },
  timeZoneSaved: {
    de: 'Zeitzone gespeichert. Routinen laufen ab jetzt danach.',
    en: 'Time zone saved. Routines follow it from now on.',
  },

  account: { de: 'Konto', en: 'Account' },
  signOut: { de: 'Abmelden', en: 'Sign out' },
  botsUseHub: { de: 'Bots dürfen dein Orvex-Konto nutzen', en: 'Bots may use your Orvex account' },
  botsUseHubHint: {
    de: 'Fragst du einen Bot, sieht er in deinem Konto nach: Anrufe, Agenten, Chatbots, Nummern, Integrationen, Guthaben. Ändern darf er dort nur, was du im Chat freigibst. Was er liest, geht wie jede Nachricht über euren Schlüssel an das KI-Modell des Bots.',
    en: "When you ask a bot, it looks into your account: calls, agents, chatbots, numbers, integrations, balance. It only changes what you approve in the chat. What it reads goes to the bot's AI model through your key, like every message.",
  },
  readOnly: {
    de: 'Deine Verbindung darf nur lesen, Änderungen sind damit aus.',
    en: 'Your connection may only read, so changes are off.',
  },
  botsUseHubOn: {
    de: 'Bots können jetzt in deinem Orvex-Konto nachsehen. Änderungen gibst du jedes Mal frei.',
    en: 'Bots can now look into your Orvex account. You approve every change.',
  },
  botsUseHubOff: {
    de: 'Bots nutzen dein Orvex-Konto nicht mehr.',
    en: 'Bots no longer use your Orvex account.',
  },
  notSaved: { de: 'Nicht gespeichert.', en: 'Not saved.' },
} satisfies Record<string, Bilingual>;

export const settingsSubtitle = (workspace: string): Bilingual => ({
  de: `Für dich und den Workspace ${workspace}.`,
  en: `For you and the ${workspace} workspace.`,
});
