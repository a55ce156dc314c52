// The lines of an approval card that depend on who decided or who must decide.
import type { Bilingual } from '../../core/text/bilingual';

const WAITING: Readonly<Record<string, { text: Bilingual; fallback: Bilingual }>> = {
  hub: {
    text: {
      de: 'Wartet auf {name}. Änderungen in einem Orvex-Konto gibt nur frei, wem es gehört.',
      en: 'Waiting for {name}. Only the account holder approves changes in an Orvex account.',
    },
    fallback: { de: 'die Person mit dem Konto', en: 'the account holder' },
  },
  command: {
    text: {
      de: 'Wartet auf {name}. Einträge aus dem Tresor gibt nur frei, wem sie gehören.',
      en: 'Waiting for {name}. Only the owner of a vault entry approves its use.',
    },
    fallback: { de: 'die Person, der der Eintrag gehört', en: 'the entry owner' },
  },
  call: {
    text: {
      de: 'Wartet auf {name}. Anrufe gibt nur frei, wem die Nummer gehört.',
      en: "Waiting for {name}. Only the number's owner approves calls.",
    },
    fallback: { de: 'die Person mit der Nummer', en: 'the person with the number' },
  },
  memory: {
    text: {
      de: 'Wartet auf {name}. Private Erinnerungen gibt nur frei, wem sie gehören.',
      en: 'Waiting for {name}. Only the person they belong to approves private memories.',
    },
    fallback: { de: 'die Person, um die es geht', en: 'the person concerned' },
  },
};
const WAITING_OTHER = {
  text: { de: 'Wartet auf {name}.', en: 'Waiting for {name}.' },
  fallback: { de: 'eine Person', en: 'a person' },
};

/** The line shown instead of the buttons when someone else must decide. */
export function waitingLine(action: string, deciderName: string | undefined): Bilingual {
  const entry = Object.hasOwn(WAITING, action) ? WAITING[action] : WAITING_OTHER;
  const fill = (lang: 'de' | 'en') =>
    entry.text[lang].replace('{name}', deciderName ?? entry.fallback[lang]);
  return { de: fill('de'), en: fill('en') };
}

/**
 * The one line of a decided card: the verdict, " von {first name}" for a known decider, and
 * the title. A decline without a known decider reads as expired.
 */
export function decidedLine(
  state: string,
  deciderName: string | undefined,
  title: Bilingual,
): Bilingual {
  const first = deciderName?.trim().split(/\s+/)[0];
  const verdict =
    state === 'approved'
      ? { de: 'Freigegeben', en: 'Approved' }
      : first
        ? { de: 'Abgelehnt', en: 'Declined' }
        : { de: 'Abgelaufen', en: 'Expired' };
  const by = first ? { de: ` von ${first}`, en: ` by ${first}` } : { de: '', en: '' };
  return {
    de: `${verdict.de}${by.de}: ${title.de}`,
    en: `${verdict.en}${by.en}: ${title.en}`,
  };
}
