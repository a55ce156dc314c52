// The bot screen's Phone tab: give the bot one of my Orvex numbers, let it answer calls,
// switch or remove the number; the phone language and greeting for everyone.
import { useEffect, useState } from 'preact/hooks';
import { describeError } from '../../../core/api';
import { findById, useSelect } from '../../../core/store';
import type { Bilingual } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import {
  Button,
  ConfirmDialog,
  EmptyState,
  Field,
  Pill,
  Section,
  Segmented,
  Select,
  Switch,
} from '../../../core/ui';
import { PhoneIcon } from '../../../core/ui/icons';
import { firstCallable, greeting, managesNumber, numberOption } from './phone-model';
import {
  changeNumber,
  giveNumber,
  loadNumbers,
  removeNumber,
  setPhoneLang,
  type PhoneNumber,
} from './phone-store';
import { ReadOnlyNotice } from './ReadOnlyNotice';
import '../memory/memory.css';

type Change = 'give' | 'inbound' | 'switch' | 'remove';

export const phoneTexts = {
  notLoaded: {
    de: 'Deine Nummern ließen sich nicht laden.',
    en: 'Your numbers could not be loaded.',
  },
  loading: { de: 'Lädt deine Orvex-Nummern …', en: 'Loading your Orvex numbers …' },
  noneTitle: { de: 'Keine Nummer in deinem Orvex-Konto', en: 'No number in your Orvex account' },
  noneBody: {
    de: 'Buche zuerst eine Nummer in Orvex, dann kannst du sie hier einem Bot geben.',
    en: 'Book a number in Orvex first, then you can give it to a bot here.',
  },
  number: { de: 'Nummer', en: 'Number' },
  give: { de: 'Nummer geben', en: 'Give the number' },
  settingUp: { de: 'Richtet ein …', en: 'Setting up …' },
  notSetUp: { de: 'Die Nummer wurde nicht eingerichtet.', en: 'The number was not set up.' },
  callsAndAnswers: { de: 'ruft an und nimmt Anrufe an', en: 'calls and answers calls' },
  places: { de: 'ruft an', en: 'places calls' },
  yours: { de: 'deine Nummer', en: 'your number' },
  former: { de: 'einem früheren Mitglied', en: 'a former member' },
  answersBadge: { de: 'nimmt an', en: 'answers' },
  theOwner: { de: 'wem die Nummer gehört', en: 'the owner of the number' },
  answer: { de: 'Anrufe annehmen', en: 'Answer calls' },
  notChanged: { de: 'Nicht geändert.', en: 'Not changed.' },
  langTitle: { de: 'Sprache am Telefon', en: 'Language on the phone' },
  alwaysFirst: {
    de: 'Dass ein KI-Assistent spricht, sagt der Bot immer zuerst. Das lässt sich nicht abschalten.',
    en: 'The bot always says first that an AI assistant is speaking. This cannot be turned off.',
  },
  other: { de: 'Andere Nummer', en: 'Other number' },
  switch: { de: 'Wechseln', en: 'Switch' },
  notSwitched: { de: 'Die Nummer wurde nicht gewechselt.', en: 'The number was not changed.' },
  remove: { de: 'Nummer entfernen', en: 'Remove number' },
  notRemoved: { de: 'Die Nummer wurde nicht entfernt.', en: 'The number was not removed.' },
};

const named = (name: string) => ({
  intro: {
    de: `Gib ${name} eine Nummer aus deinem Orvex-Konto. ${name} ruft dann von dort an, immer erst nach deiner Freigabe, und sagt zu Beginn, dass ein KI-Assistent spricht. Die Gespräche zahlst du über dein Orvex-Guthaben.`,
    en: `Give ${name} a number from your Orvex account. ${name} then calls from it, always after your approval, and says at the start that an AI assistant is speaking. You pay for the calls with your Orvex credit.`,
  },
  opens: { de: `So meldet sich ${name}`, en: `How ${name} opens` },
  removeTitle: {
    de: `${name} die Nummer wegnehmen?`,
    en: `Take the number away from ${name}?`,
  },
  removeBody: {
    de: `${name} kann danach nicht mehr anrufen. Die Nummer bleibt in deinem Orvex-Konto und bekommt ihren vorigen Sprachagenten zurück. Bisherige Anrufe und Mitschriften bleiben im Chat.`,
    en: `${name} can no longer place calls. The number stays in your Orvex account and gets its previous voice agent back. Past calls and transcripts stay in the chat.`,
  },
});

export function PhoneTab({ botId }: { botId: string }) {
  const t = useTranslate();
  const bot = useSelect((s) => findById(s.bots, botId));
  const me = useSelect((s) => s.me);
  const people = useSelect((s) => s.people);
  const hubWrite = useSelect((s) => s.hubWrite);
  const [numbers, setNumbers] = useState<PhoneNumber[] | null>(null);
  const [loadError, setLoadError] = useState<Bilingual | null>(null);
  const [selected, setSelected] = useState<number | null>(null);
  const [running, setRunning] = useState<Change | null>(null);
  const [error, setError] = useState<Bilingual | null>(null);
  const [confirming, setConfirming] = useState(false);
  const manages = bot ? managesNumber(bot, me) : false;

  useEffect(() => {
    if (!manages) return undefined;
    let current = true;
    setNumbers(null);
    setLoadError(null);
    loadNumbers().then(
      (list) => {
        if (!current) return;
        setNumbers(list);
        setSelected((chosen) => chosen ?? firstCallable(list));
      },
      (failure: unknown) => {
        if (current) setLoadError(describeError(failure, phoneTexts.notLoaded));
      },
    );
    return () => {
      current = false;
    };
  }, [botId, manages]);

  if (!bot) return null;
  const n = named(bot.name);
  const run = async (change: Change, fallback: Bilingual, work: () => Promise<void>) => {
    setRunning(change);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(describeError(failure, fallback));
    }
    setRunning(null);
  };
  const inline = error ?? loadError;
  const errorLine = inline ? (
    <p class="ph-error" role="alert">
      {t(inline)}
    </p>
  ) : null;
  const notice = manages && !hubWrite ? <ReadOnlyNotice /> : null;
  const options = (list: readonly PhoneNumber[], withCannot: boolean) =>
    list.map((entry) => (
      <option key={entry.id} value={String(entry.id)} disabled={!entry.outbound}>
        {t(numberOption(entry, withCannot))}
      </option>
    ));

  const phone = bot.phone;
  if (!phone) {
    return (
      <div class="ph-tab">
        {notice}
        <p>{t(n.intro)}</p>
        {errorLine}
        {numbers === null ? (
          loadError ? null : (
            <p class="mem-loading">
              <span class="m-spinner" aria-hidden="true" /> {t(phoneTexts.loading)}
            </p>
          )
        ) : numbers.length === 0 ? (
          <EmptyState
            icon={<PhoneIcon size={26} />}
            title={t(phoneTexts.noneTitle)}
            body={t(phoneTexts.noneBody)}
          />
        ) : (
          <div class="ph-row">
            <Field label={t(phoneTexts.number)} id={`phone-number-${bot.id}`}>
              <Select
                id={`phone-number-${bot.id}`}
                value={selected === null ? '' : String(selected)}
                onChange={(e) => setSelected(Number(e.currentTarget.value))}
              >
                {selected === null ? <option value="" disabled /> : null}
                {options(numbers, true)}
              </Select>
            </Field>
            <Button
              variant="primary"
              disabled={selected === null || running !== null}
              onClick={() => {
                if (selected !== null)
                  void run('give', phoneTexts.notSetUp, () => giveNumber(bot.id, selected));
              }}
            >
              {t(running === 'give' ? phoneTexts.settingUp : phoneTexts.give)}
            </Button>
          </div>
        )}
      </div>
    );
  }

  const owner = people.find((p) => p.id === phone.ownerId);
  const whose =
    phone.ownerId === me
      ? t(phoneTexts.yours)
      : t({
          de: `Nummer von ${owner?.name ?? phoneTexts.former.de}`,
          en: `number of ${owner?.name ?? phoneTexts.former.en}`,
        });
  const ownerShort = owner ? (owner.name.trim().split(/\s+/)[0] ?? '') : null;
  const current = selected ?? phone.numberId;
  return (
    <div class="ph-tab">
      {notice}
      <div class="ph-head">
        <div>
          <div class="ph-head__number">{phone.number}</div>
          <div class="mem-quiet">
            {t(phone.inbound ? phoneTexts.callsAndAnswers : phoneTexts.places)} · {whose}
          </div>
        </div>
        {phone.inbound ? <Pill tone="ok">{t(phoneTexts.answersBadge)}</Pill> : null}
      </div>
      {!manages ? (
        <p>
          {t(
            ownerShort
              ? {
                  de: `Nur ${ownerShort} kann sie ändern und die Anrufe freigeben, weil sie über dieses Orvex-Konto laufen.`,
                  en: `Only ${ownerShort} can change it and approve the calls, because they run through that Orvex account.`,
                }
              : {
                  de: `Nur ${phoneTexts.theOwner.de} kann sie ändern und die Anrufe freigeben, weil sie über dieses Orvex-Konto laufen.`,
                  en: `Only ${phoneTexts.theOwner.en} can change it and approve the calls, because they run through that Orvex account.`,
                },
          )}
        </p>
      ) : null}
      {errorLine}
      {manages ? (
        <Section
          title={
            <>
              {t(phoneTexts.answer)}
              {running === 'inbound' ? <span class="m-spinner" aria-hidden="true" /> : null}
            </>
          }
        >
          <div class="ph-switch">
            <p class="mem-quiet">
              {t({
                de: `Ruft jemand ${phone.number} an, meldet sich ${bot.name}, notiert Name, Anliegen und Rückrufnummer und schreibt dir danach im Chat. Ausgeschaltet bekommt die Nummer ihren vorigen Sprachagenten zurück.`,
                en: `When someone calls ${phone.number}, ${bot.name} answers, notes name, request and callback number and writes to you in the chat afterwards. Turned off, the number gets its previous voice agent back.`,
              })}
            </p>
            <Switch
              checked={phone.inbound}
              label={t(phoneTexts.answer)}
              disabled={running === 'inbound'}
              onChange={(inbound) =>
                void run('inbound', phoneTexts.notChanged, () => changeNumber(bot.id, { inbound }))
              }
            />
          </div>
        </Section>
      ) : null}
      <Section title={t(phoneTexts.langTitle)}>
        <Segmented<'de' | 'en'>
          value={bot.lang === 'de' ? 'de' : 'en'}
          label={t(phoneTexts.langTitle)}
          onChange={(lang) => void setPhoneLang(bot.id, lang)}
          options={[
            { value: 'de', label: 'Deutsch' },
            { value: 'en', label: 'English' },
          ]}
        />
      </Section>
      <Section title={t(n.opens)}>
        <p class="ph-greeting">{greeting(bot, me, people)}</p>
        <p class="mem-quiet">{t(phoneTexts.alwaysFirst)}</p>
      </Section>
      {manages ? (
        <div class="ph-row">
          {numbers && numbers.length > 1 ? (
            <>
              <Field label={t(phoneTexts.other)} id={`phone-other-${bot.id}`}>
                <Select
                  id={`phone-other-${bot.id}`}
                  value={String(current)}
                  onChange={(e) => setSelected(Number(e.currentTarget.value))}
                >
                  {options(numbers, false)}
                </Select>
              </Field>
              <Button
                variant="outline"
                disabled={selected === null || selected === phone.numberId || running !== null}
                onClick={() => {
                  if (selected !== null)
                    void run('switch', phoneTexts.notSwitched, () =>
                      changeNumber(bot.id, { numberId: selected }),
                    );
                }}
              >
                {t(phoneTexts.switch)}
              </Button>
            </>
          ) : null}
          <Button variant="danger" disabled={running !== null} onClick={() => setConfirming(true)}>
            {t(phoneTexts.remove)}
          </Button>
        </div>
      ) : null}
      <ConfirmDialog
        open={confirming}
        title={t(n.removeTitle)}
        body={t(n.removeBody)}
        confirmLabel={t(phoneTexts.remove)}
        onConfirm={() => void run('remove', phoneTexts.notRemoved, () => removeNumber(bot.id))}
        onClose={() => setConfirming(false)}
      />
    </div>
  );
}
