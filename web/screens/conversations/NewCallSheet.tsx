// The sheet that hands a new call to a bot: the task goes as a message into the bot's chat,
// where the bot asks for approval before it dials.
import { useEffect, useState } from 'preact/hooks';
import { navigate } from '../../core/boot/router';
import { useSelect } from '../../core/store';
import { useTranslate } from '../../core/text';
import { Button, Field, Select, Sheet, TextArea, TextInput } from '../../core/ui';
import { callTask, isValidNumber } from './calls-model';
import { openBotChat } from '../../core/actions/open-bot-chat';
import { sendMessage } from './operations';

export const WHOM_MAX = 80;
export const TASK_MAX = 2000;

export const newCallTexts = {
  title: { de: 'Anruf beauftragen', en: 'Assign a call' },
  noNumber: {
    de: 'Noch hat kein Bot eine Nummer. Gib einem Bot im Profil unter Telefon eine deiner Orvex-Nummern, dann kann er für dich anrufen, immer erst nach deiner Freigabe.',
    en: 'No bot has a number yet. Give a bot one of your Orvex numbers in its profile under Phone; then it can call for you, always after your approval.',
  },
  close: { de: 'Schließen', en: 'Close' },
  firstBot: { de: 'Ersten Bot anlegen', en: 'Create a first bot' },
  who: { de: 'Wer ruft an', en: 'Who calls' },
  whom: { de: 'Wen', en: 'Whom' },
  whomHint: {
    de: 'Name der Person oder Firma, optional.',
    en: 'Name of the person or company, optional.',
  },
  whomPlaceholder: { de: 'Druckerei Hahn', en: 'Hahn Printing' },
  number: { de: 'Nummer', en: 'Number' },
  numberBad: {
    de: 'Gib die Nummer mit Vorwahl ein, am besten mit +49.',
    en: 'Enter the number with its area code, ideally with the country code.',
  },
  task: { de: 'Was der Bot klären soll', en: 'What the bot should find out' },
  taskPlaceholder: {
    de: 'Nach einem Angebot für 5.000 Flyer A5 fragen, Lieferung bis Freitag.',
    en: 'Ask for a quote for 5,000 A5 flyers, delivery by Friday.',
  },
  taskBad: { de: 'Beschreib kurz, worum es geht.', en: 'Describe briefly what it is about.' },
  note: {
    de: 'Der Auftrag geht als Nachricht in den Chat mit dem Bot. Bevor er wählt, fragt er dort um Freigabe; das Gespräch und die Mitschrift kommen in denselben Chat.',
    en: 'The task goes as a message into the chat with the bot. Before dialling it asks for approval there; the conversation and the transcript arrive in the same chat.',
  },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  hand: { de: 'An den Bot geben', en: 'Hand to the bot' },
};

interface Draft {
  botId: string;
  whom: string;
  number: string;
  task: string;
}

export function NewCallSheet({ open, onClose }: { open: boolean; onClose: () => void }) {
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const bots = useSelect((s) => s.bots);
  const callers = bots.filter((bot) => bot.phone);
  const [draft, setDraft] = useState<Draft>({ botId: '', whom: '', number: '', task: '' });
  const [tried, setTried] = useState(false);
  const [opening, setOpening] = useState(false);

  useEffect(() => {
    if (!open) return;
    setDraft({ botId: callers[0]?.id ?? '', whom: '', number: '', task: '' });
    setTried(false);
    setOpening(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  if (!callers.length) {
    const first = bots[0];
    const go = (to: string) => {
      onClose();
      navigate(to);
    };
    return (
      <Sheet
        open={open}
        title={t(newCallTexts.title)}
        onClose={onClose}
        footer={
          <>
            <Button variant="ghost" onClick={onClose}>
              {t(newCallTexts.close)}
            </Button>
            {first ? (
              <Button
                variant="primary"
                onClick={() => go(`/bots/${encodeURIComponent(first.id)}#phone`)}
              >
                {t({ de: `${first.name} eine Nummer geben`, en: `Give ${first.name} a number` })}
              </Button>
            ) : (
              <Button variant="primary" onClick={() => go('/bots/new')}>
                {t(newCallTexts.firstBot)}
              </Button>
            )}
          </>
        }
      >
        <p>{t(newCallTexts.noNumber)}</p>
      </Sheet>
    );
  }

  const numberBad = tried && !isValidNumber(draft.number);
  const taskBad = tried && !draft.task.trim();
  const hand = async () => {
    setTried(true);
    if (!draft.botId || !isValidNumber(draft.number) || !draft.task.trim()) return;
    setOpening(true);
    const chatId = await openBotChat(draft.botId);
    setOpening(false);
    if (!chatId) return;
    const sending = sendMessage(chatId, callTask(lang, draft));
    onClose();
    navigate(`/chat/${encodeURIComponent(chatId)}`);
    await sending;
  };

  return (
    <Sheet
      open={open}
      title={t(newCallTexts.title)}
      onClose={onClose}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t(newCallTexts.cancel)}
          </Button>
          <Button variant="primary" disabled={opening} onClick={() => void hand()}>
            {t(newCallTexts.hand)}
          </Button>
        </>
      }
    >
      <form
        class="cl-form"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void hand();
        }}
      >
        <Field label={t(newCallTexts.who)} id="newcall-bot">
          <Select
            id="newcall-bot"
            value={draft.botId}
            onChange={(e) => setDraft({ ...draft, botId: e.currentTarget.value })}
          >
            {callers.map((bot) => (
              <option key={bot.id} value={bot.id}>
                {`${bot.name} · ${bot.phone?.number ?? ''}`}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={t(newCallTexts.whom)} id="newcall-whom" hint={t(newCallTexts.whomHint)}>
          <TextInput
            id="newcall-whom"
            value={draft.whom}
            maxLength={WHOM_MAX}
            placeholder={t(newCallTexts.whomPlaceholder)}
            aria-describedby="newcall-whom-hint"
            onInput={(e) => setDraft({ ...draft, whom: e.currentTarget.value })}
          />
        </Field>
        <Field
          label={t(newCallTexts.number)}
          id="newcall-number"
          hint={
            numberBad ? <span class="cl-hint-bad">{t(newCallTexts.numberBad)}</span> : undefined
          }
        >
          <TextInput
            id="newcall-number"
            type="tel"
            autoComplete="off"
            value={draft.number}
            invalid={numberBad}
            placeholder="+49 30 1234567"
            aria-describedby={numberBad ? 'newcall-number-hint' : undefined}
            onInput={(e) => setDraft({ ...draft, number: e.currentTarget.value })}
          />
        </Field>
        <Field
          label={t(newCallTexts.task)}
          id="newcall-task"
          hint={taskBad ? <span class="cl-hint-bad">{t(newCallTexts.taskBad)}</span> : undefined}
        >
          <TextArea
            id="newcall-task"
            rows={4}
            value={draft.task}
            maxLength={TASK_MAX}
            invalid={taskBad}
            placeholder={t(newCallTexts.taskPlaceholder)}
            aria-describedby={taskBad ? 'newcall-task-hint' : undefined}
            onInput={(e) => setDraft({ ...draft, task: e.currentTarget.value })}
          />
        </Field>
        <p class="cl-quiet">{t(newCallTexts.note)}</p>
      </form>
    </Sheet>
  );
}
