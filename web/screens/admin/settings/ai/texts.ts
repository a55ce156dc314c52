// Texts of the AI settings, in German and English. Values are inserted by the functions.
import type { Bilingual } from '../../../../core/text/bilingual';
import { ANTHROPIC_KEY_PREFIX } from './key-errors';

const both = (de: string, en: string): Bilingual => ({ de, en });

export const aiTexts = {
  heading: both('KI', 'AI'),
  remove: both('Entfernen', 'Remove'),
  checking: both('Prüft …', 'Checking …'),
  readOnlyKeys: both(
    'Nur Inhaber und Admins können Schlüssel ändern.',
    'Only owners and admins can change keys.',
  ),
  removeFailed: both(
    'Der Schlüssel wurde nicht entfernt. Versuch es noch einmal.',
    'The key was not removed. Try again.',
  ),

  hostedTitle: both('KI über Orvex', 'AI via Orvex'),
  hostedText: (payer: Bilingual) =>
    both(
      `Eure Bots denken auch ohne eigenen Schlüssel: mit Claude und vielen weiteren Modellen über Orvex, bezahlt aus ${payer.de}. Ihr zahlt nur, was die Bots lesen und schreiben. Den Preis jedes Modells seht ihr, bevor ihr es im Steckbrief eines Bots wählt. Murra kauft dafür KI-Guthaben in Blöcken, jeden Kauf seht ihr in Orvex beim Guthaben.`,
      `Your bots think without a key of your own too: with Claude and many other models via Orvex, paid from ${payer.en}. You pay only for what the bots read and write. You see each model's price before you pick it in a bot's profile. Murra buys AI credit for it in blocks, and every purchase shows in Orvex with the balance.`,
    ),
  payerOwner: both('deinem Orvex-Guthaben', 'your Orvex balance'),
  payerOther: (owner: string) =>
    both(`dem Orvex-Guthaben von ${owner}`, `${owner}'s Orvex balance`),
  creditLeft: both('KI-Guthaben übrig', 'AI credit left'),
  failedReasons: {
    no_balance: both(
      'Das Orvex-Guthaben reicht für den nächsten Block nicht. Sobald es in Orvex aufgeladen ist, kauft Murra wieder nach.',
      'The Orvex balance does not cover the next block. Once it is topped up in Orvex, Murra buys again.',
    ),
    billing_profile: both(
      'Im Orvex-Konto fehlen Rechnungsangaben. Sobald sie in Orvex ergänzt sind, kauft Murra wieder Guthaben.',
      'The Orvex account lacks billing details. Once they are added in Orvex, Murra buys credit again.',
    ),
    too_many: both(
      'In der letzten Stunde wurde sehr oft nachgekauft. Murra versucht es in ein paar Minuten wieder.',
      'Credit was bought very often in the last hour. Murra tries again in a few minutes.',
    ),
    not_connected: both(
      'Der Inhaber muss sich einmal neu in Murra anmelden, damit Murra Guthaben nachkaufen kann.',
      'The owner has to sign in to Murra once more so Murra can buy credit.',
    ),
    unreachable: both(
      'Orvex war beim letzten Kauf nicht erreichbar. Murra versucht es beim nächsten Mal wieder.',
      'Orvex could not be reached at the last purchase. Murra tries again next time.',
    ),
  } as Record<string, Bilingual>,
  untilThenRest: (amount: Bilingual) =>
    both(
      `Bis dahin nutzen die Bots die restlichen ${amount.de}.`,
      `Until then the bots use the remaining ${amount.en}.`,
    ),
  untilThenNone: both(
    'Bis dahin antworten Bots mit Modellen über Orvex nicht.',
    'Until then bots on models via Orvex do not answer.',
  ),
  openOrvex: both('Orvex öffnen', 'Open Orvex'),
  blockSize: both('Blockgröße', 'Block size'),
  blockSizeHint: both(
    'So viel kauft Murra auf einmal, wenn das Guthaben fast aufgebraucht ist.',
    'This much Murra buys at once when the credit is almost used up.',
  ),
  blockSaved: (amount: Bilingual) =>
    both(
      `Murra kauft ab jetzt Blöcke von ${amount.de}.`,
      `Murra buys blocks of ${amount.en} from now on.`,
    ),
  purchases: both('Letzte Käufe', 'Recent purchases'),

  claudeTitle: both('Claude-Schlüssel', 'Claude key'),
  claudeText: both(
    'Jeder neue Bot denkt mit Claude und rechnet direkt über diesen Schlüssel ab. Er wird geprüft, verschlüsselt gespeichert und nie wieder angezeigt. Telefonie läuft immer über Orvex.',
    'Every new bot thinks with Claude and is billed directly through this key. It is checked, stored encrypted and never shown again. Telephony always runs through Orvex.',
  ),
  claudeStored: (last4: string) =>
    both(`Hinterlegt, endet auf ${last4}`, `Stored, ends in ${last4}`),
  claudeRemoveTitle: both('Claude-Schlüssel entfernen?', 'Remove the Claude key?'),
  claudeRemoveBody: both(
    'Ohne Schlüssel antworten Bots mit einem Claude-Modell nicht mehr. Du kannst jederzeit einen neuen hinterlegen.',
    'Without a key, bots with a Claude model stop answering. You can add a new one at any time.',
  ),
  claudeRemoved: both(
    'Schlüssel entfernt. Deine Claude-Bots antworten erst wieder mit einem neuen.',
    'Key removed. Your Claude bots answer again once there is a new one.',
  ),
  claudeField: both('Claude-Schlüssel', 'Claude key'),
  claudeNewKey: both('Neuer Schlüssel', 'New key'),
  claudePlaceholder: both(`${ANTHROPIC_KEY_PREFIX}…`, `${ANTHROPIC_KEY_PREFIX}…`),
  replace: both('Ersetzen', 'Replace'),
  save: both('Speichern', 'Save'),
  claudeSaved: both(
    'Schlüssel geprüft und gespeichert. Deine Claude-Bots legen jetzt los.',
    'Key checked and saved. Your Claude bots can start now.',
  ),

  providersTitle: both('Weitere Anbieter', 'Other providers'),
  providersText: both(
    'Bots können auch mit Modellen von OpenAI, Gemini, Mistral und anderen denken, jeweils über euren eigenen Schlüssel. Murra prüft ihn, lädt die Modelle und speichert ihn verschlüsselt. Was diese Anbieter kosten, steht in deren Abrechnung. Mit einem OpenAI- oder Groq-Schlüssel diktiert ihr auch in der Desktop-App.',
    'Bots can also think with models from OpenAI, Gemini, Mistral and others, each through your own key. Murra checks it, loads the models and stores it encrypted. What these providers cost is in their own billing. With an OpenAI or Groq key you can also dictate in the desktop app.',
  ),
  providerKeyLine: (last4: string, models: Bilingual) =>
    both(`endet auf ${last4} · ${models.de} Modelle`, `ends in ${last4} · ${models.en} models`),
  providerRemoveTitle: (provider: string) =>
    both(`Schlüssel für ${provider} entfernen?`, `Remove the key for ${provider}?`),
  providerRemoveBody: (bots: number) =>
    bots === 0
      ? both(
          'Kein Bot nutzt gerade ein Modell dieses Anbieters.',
          'No bot uses a model of this provider right now.',
        )
      : bots === 1
        ? both(
            'Ein Bot denkt mit einem Modell dieses Anbieters und antwortet dann nicht mehr, bis ein neuer Schlüssel da ist oder er im Steckbrief ein anderes Modell bekommt.',
            'One bot thinks with a model of this provider and will stop answering until there is a new key or it gets another model in the profile.',
          )
        : both(
            `${bots} Bots denken mit einem Modell dieses Anbieters und antworten dann nicht mehr, bis ein neuer Schlüssel da ist oder sie im Steckbrief ein anderes Modell bekommen.`,
            `${bots} bots think with a model of this provider and will stop answering until there is a new key or they get another model in the profile.`,
          ),
  providerRemoved: (provider: string) =>
    both(`Schlüssel für ${provider} entfernt.`, `Key for ${provider} removed.`),
  provider: both('Anbieter', 'Provider'),
  serverAddress: both('Adresse des Servers', 'Server address'),
  serverPlaceholder: 'https://models.example.com/v1',
  keyFor: (provider: string) => both(`Schlüssel für ${provider}`, `Key for ${provider}`),
  apiKey: both('API-Schlüssel', 'API key'),
  checkAndSave: both('Prüfen und speichern', 'Check and save'),
  providerSaved: (provider: string, models: Bilingual) =>
    both(
      `${provider} geprüft: ${models.de} Modelle. Wähle eins im Steckbrief eines Bots.`,
      `${provider} checked: ${models.en} models. Pick one in a bot's profile.`,
    ),
  customNote: both(
    'Jeder Server mit einer OpenAI-kompatiblen Schnittstelle (/chat/completions und /models), zum Beispiel vLLM, LiteLLM oder Ollama hinter https.',
    'Any server with an OpenAI-compatible API (/chat/completions and /models), for example vLLM, LiteLLM or Ollama behind https.',
  ),

  spendTitle: (month: Bilingual) => both(`KI-Kosten im ${month.de}`, `AI spend in ${month.en}`),
  spendText: both(
    'Was eure Bots ausgegeben haben: über eigene Schlüssel zu den Listenpreisen, in Euro umgerechnet, und über Orvex zum Preis beim Modell. Am Limit hören alle Bots auf zu antworten, bis zum nächsten Monat oder bis ihr es anhebt.',
    'What your bots spent: through your own keys at list prices, converted to euros, and via Orvex at the price shown with the model. At the limit all bots stop answering until next month or until you raise it.',
  ),
  noLimit: both('ohne Limit', 'no limit'),
  ofLimit: (limit: Bilingual) => both(`von ${limit.de} Limit`, `of a ${limit.en} limit`),
  meterLabel: both('Verbrauch des Limits', 'Use of the limit'),
  orvexPart: (amount: Bilingual) =>
    both(`Davon KI über Orvex: ${amount.de}.`, `Of that AI via Orvex: ${amount.en}.`),
  orvexPartCapped: (amount: Bilingual, cap: Bilingual) =>
    both(
      `Davon KI über Orvex: ${amount.de} von ${cap.de} im Monat, solange ihr kein eigenes Limit setzt. Ein eigenes Limit gilt für alles.`,
      `Of that AI via Orvex: ${amount.en} of ${cap.en} a month while you set no limit of your own. A limit of your own covers everything.`,
    ),
  unpriced: (tokens: Bilingual) =>
    both(
      `Dazu ${tokens.de} Tokens bei anderen Anbietern, deren Preise Murra nicht kennt.`,
      `Plus ${tokens.en} tokens with other providers whose prices Murra does not know.`,
    ),
  byBot: both('Nach Bot', 'By bot'),
  byModel: both('Nach Modell', 'By model'),
  deletedBot: both('Gelöschter Bot', 'Deleted bot'),
  tokens: (tokens: Bilingual) => both(`${tokens.de} Tokens`, `${tokens.en} tokens`),
  monthlyLimit: both('Monatslimit', 'Monthly limit'),
  limitPlaceholder: both('kein Limit', 'no limit'),
  limitHint: both(
    'Bei 80 % bekommen Inhaber und Admins einen Hinweis. Leer lassen für kein Limit.',
    'Owners and admins get a notice at 80 %. Leave empty for no limit.',
  ),
  limitInvalid: both(
    'Gib einen Betrag zwischen 1 und 100.000 Euro ein.',
    'Enter an amount between 1 and 100,000 euros.',
  ),
  saveLimit: both('Limit speichern', 'Save limit'),
  limitRemoved: both('Limit aufgehoben.', 'Limit removed.'),
  limitSaved: (amount: Bilingual) =>
    both(`Limit gespeichert: ${amount.de} im Monat.`, `Limit saved: ${amount.en} a month.`),
  wakeLabel: both('Modell für den Dauerbetrieb', 'Model for always-on checks'),
  wakeHint: both(
    'Damit prüfen Bots im Dauerbetrieb, ob etwas fällig ist. Ein kleines, günstiges Modell reicht. Erst wenn etwas ansteht, arbeitet der Bot mit seinem eigenen Modell.',
    'Bots in always-on mode use it to check whether something is due. A small, cheap model is enough. Only when something is due does the bot work with its own model.',
  ),
  wakeAutomatic: both(
    'Automatisch: Claude Haiku, sonst das Modell des Bots',
    "Automatic: Claude Haiku, else the bot's own model",
  ),
  wakeSaved: both('Prüfmodell gespeichert.', 'Check model saved.'),
};
