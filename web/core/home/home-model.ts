// What the home screen says, derived from store records. Pure functions of
// their inputs and "now", so the screen stays a thin view.

export interface Text {
  de: string;
  en: string;
}

/** "Hallo Ada" from the first word of my name, else "Deine Murra". */
export function greeting(myName: string | null): Text {
  if (myName === null) return { de: 'Deine Murra', en: 'Your murra' };
  const first = myName.trim().split(/\s+/)[0] ?? '';
  return { de: `Hallo ${first}`, en: `Hello ${first}` };
}

export function workingSentence(working: number): Text {
  if (working === 0) return { de: 'Gerade arbeitet kein Bot.', en: 'No bot is working right now.' };
  if (working === 1) return { de: 'Ein Bot arbeitet gerade.', en: 'One bot is working right now.' };
  return { de: `${working} Bots arbeiten gerade.`, en: `${working} bots are working right now.` };
}

export function homeSubtitle(approvals: number, working: number): Text {
  const sentence = workingSentence(working);
  if (approvals === 1) {
    return {
      de: `Eine Entscheidung wartet auf dich. ${sentence.de}`,
      en: `One decision is waiting for you. ${sentence.en}`,
    };
  }
  if (approvals > 1) {
    return {
      de: `${approvals} Entscheidungen warten auf dich. ${sentence.de}`,
      en: `${approvals} decisions are waiting for you. ${sentence.en}`,
    };
  }
  return {
    de: `Nichts wartet auf dich. ${sentence.de}`,
    en: `Nothing is waiting for you. ${sentence.en}`,
  };
}

/** Whether a timestamp falls on the same local calendar date as `now`. */
export function isToday(timestamp: string | number | null | undefined, now: Date): boolean {
  if (timestamp === null || timestamp === undefined || timestamp === '') return false;
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return false;
  return (
    date.getFullYear() === now.getFullYear() &&
    date.getMonth() === now.getMonth() &&
    date.getDate() === now.getDate()
  );
}

// First steps ---------------------------------------------------------------

export interface FirstStepsSource {
  orvexAiAvailable: boolean;
  isAdmin: boolean;
  keys: readonly { provider: string }[];
  bots: readonly { id: string; model?: { name?: string } | null; phone?: unknown }[];
  computers: readonly unknown[];
  people: readonly unknown[];
}

export interface FirstStep {
  id: 'model' | 'bot' | 'computer' | 'number' | 'team';
  done: boolean;
  optional: boolean;
  title: Text;
  body: Text;
  target: string;
}

export function firstSteps(source: FirstStepsSource): FirstStep[] {
  const { bots } = source;
  const modelStep: FirstStep = source.orvexAiAvailable
    ? {
        id: 'model',
        done:
          source.keys.length > 0 ||
          bots.some((bot) => (bot.model?.name ?? '').startsWith('orvex/')),
        optional: false,
        title: { de: 'Wählen, womit deine Bots denken', en: 'Choose what your bots think with' },
        body: {
          de: 'Über Orvex, bezahlt aus dem Orvex-Guthaben, oder mit einem eigenen Schlüssel.',
          en: 'Via Orvex, paid from the Orvex balance, or with a key of your own.',
        },
        target: '/settings#orvex-ai',
      }
    : {
        id: 'model',
        done: source.keys.some((key) => key.provider === 'anthropic'),
        optional: false,
        title: { de: 'Claude-Schlüssel hinterlegen', en: 'Add a Claude key' },
        body: source.isAdmin
          ? {
              de: 'Damit denken deine Bots. Abgerechnet wird direkt über deinen Schlüssel.',
              en: 'This is how your bots think. Billed directly through your key.',
            }
          : {
              de: 'Darum kümmert sich der Inhaber oder ein Admin.',
              en: 'The owner or an admin takes care of this.',
            },
        target: '/settings#ai',
      };
  return [
    modelStep,
    {
      id: 'bot',
      done: bots.length > 0,
      optional: false,
      title: { de: 'Ersten Bot anlegen', en: 'Create a first bot' },
      body: { de: 'Ein Name, eine Aufgabe, ein Gesicht.', en: 'A name, a job, a face.' },
      target: '/bots/new',
    },
    {
      id: 'computer',
      done: source.computers.length > 0,
      optional: true,
      title: { de: 'Rechner verbinden', en: 'Connect a computer' },
      body: {
        de: 'Dann programmiert und testet ein Bot in Docker auf deinem Gerät.',
        en: 'Then a bot codes and tests in Docker on your device.',
      },
      target: '/computers',
    },
    {
      id: 'number',
      done: bots.some((bot) => Boolean(bot.phone)),
      optional: true,
      title: { de: 'Einem Bot eine Nummer geben', en: 'Give a bot a number' },
      body: {
        de: 'Dann telefoniert er für dich, nach deiner Freigabe.',
        en: 'Then it makes calls for you, after your approval.',
      },
      target: bots.length > 0 ? `/bots/${encodeURIComponent(bots[0].id)}#phone` : '/bots/new',
    },
    {
      id: 'team',
      done: source.people.length > 1,
      optional: true,
      title: { de: 'Team einladen', en: 'Invite your team' },
      body: {
        de: 'Alle arbeiten mit derselben Murra.',
        en: 'Everyone works with the same murra.',
      },
      target: source.isAdmin ? '/team?invite=1' : '/team',
    },
  ];
}

export function stepsCount(steps: FirstStep[]): Text {
  const done = steps.filter((step) => step.done).length;
  return { de: `${done} von ${steps.length}`, en: `${done} of ${steps.length}` };
}

// Live calls and "done today" -------------------------------------------------

export interface CallLike {
  id: string;
  botId: string;
  chatId?: string | null;
  direction: string;
  state: string;
  counterpart: string;
  task?: Text | null;
  at: string;
}

export interface RoutineLike {
  id: string;
  botId: string;
  chatId: string;
  title: Text;
  lastRunAt?: string | null;
  lastStatus?: string | null;
}

export function liveCallText(botName: string, call: CallLike): Text {
  return call.direction === 'in'
    ? {
        de: `${botName} spricht mit ${call.counterpart}`,
        en: `${botName} is talking to ${call.counterpart}`,
      }
    : {
        de: `${botName} telefoniert mit ${call.counterpart}`,
        en: `${botName} is on a call with ${call.counterpart}`,
      };
}

export const callTarget = (call: { chatId?: string | null }): string =>
  call.chatId ? `/chat/${encodeURIComponent(call.chatId)}` : '/calls';

export interface DoneRow {
  key: string;
  botId: string;
  text: Text;
  at: string;
  target: string;
}

export function doneToday(
  calls: readonly CallLike[],
  routines: readonly RoutineLike[],
  now: Date,
): DoneRow[] {
  const rows: DoneRow[] = [];
  for (const call of calls) {
    if (call.state !== 'done' || !isToday(call.at, now)) continue;
    rows.push({
      key: `call:${call.id}`,
      botId: call.botId,
      text:
        call.direction === 'in'
          ? { de: `Anruf von ${call.counterpart}`, en: `Call from ${call.counterpart}` }
          : { de: `Anruf bei ${call.counterpart}`, en: `Call with ${call.counterpart}` },
      at: call.at,
      target: callTarget(call),
    });
  }
  for (const routine of routines) {
    if (routine.lastStatus !== 'done' || !routine.lastRunAt || !isToday(routine.lastRunAt, now)) {
      continue;
    }
    rows.push({
      key: `routine:${routine.id}`,
      botId: routine.botId,
      text: { de: `Routine „${routine.title.de}“`, en: `Routine "${routine.title.en}"` },
      at: routine.lastRunAt,
      target: `/chat/${encodeURIComponent(routine.chatId)}`,
    });
  }
  // Newest first; timestamps compare as text. A stable sort keeps ties in list order.
  return rows.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
}
