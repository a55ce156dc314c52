// The routine dialog, a side sheet: a new routine (with its bot and result chat) or an existing
// one's name, task and schedule. Its fields are set afresh each time it opens.
import { useEffect, useState } from 'preact/hooks';
import { openBotChat } from '../../../core/actions/open-bot-chat';
import { get, shallowEqual, useSelect } from '../../../core/store';
import type { Routine } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, Field, Segmented, Select, Sheet, TextArea, TextInput } from '../../../core/ui';
import { createRoutine, updateRoutine } from './actions';
import {
  complete,
  groupsWithBot,
  initialFields,
  missingFields,
  nextTime,
  scheduleOf,
  type DialogFields,
} from './dialog-model';
import {
  HOURLY_MINUTES,
  minuteLabel,
  scheduleText,
  WEEKDAYS,
  type RoutineKind,
} from './schedule-texts';
import { groupOption, routineTexts as x } from './texts';

/** Monday first, Sunday last. */
const WEEKDAY_ORDER = [1, 2, 3, 4, 5, 6, 0];

/** For a new routine, the chat its results go to; undefined when none could be opened. */
async function resultChat(fields: DialogFields): Promise<string | undefined> {
  if (fields.chatId) return fields.chatId;
  return (await openBotChat(fields.botId)) ?? undefined;
}

export function RoutineDialog(props: {
  open: boolean;
  routine?: Routine;
  presetBot?: string;
  onClose: () => void;
}) {
  const { open, routine, presetBot, onClose } = props;
  const t = useTranslate();
  const { bots, chats, zone } = useSelect(
    (s) => ({ bots: s.bots, chats: s.chats, zone: s.workspace?.timeZone ?? 'Europe/Berlin' }),
    shallowEqual,
  );
  const [fields, setFields] = useState<DialogFields>(() => initialFields(routine, presetBot, bots));
  const [submitted, setSubmitted] = useState(false);
  const [saving, setSaving] = useState(false);

  // Set afresh on opening and when the routine or preset bot changes, not on every edit of it.
  const routineId = routine?.id;
  useEffect(() => {
    if (!open) return;
    setFields(initialFields(routine, presetBot, get().bots));
    setSubmitted(false);
    setSaving(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, routineId, presetBot]);

  const set = (change: Partial<DialogFields>) => setFields((f) => ({ ...f, ...change }));
  const missing = missingFields(fields);
  const isNew = !routine;

  const save = async () => {
    setSubmitted(true);
    if (!complete(missing)) return;
    setSaving(true);
    const schedule = scheduleOf(fields);
    const title = fields.title.trim();
    const prompt = fields.prompt.trim();
    let ok: boolean;
    if (routine) {
      ok = await updateRoutine(routine.id, { title, prompt, ...schedule });
    } else {
      const chatId = await resultChat(fields);
      ok = await createRoutine({ botId: fields.botId, chatId, title, prompt, ...schedule });
    }
    setSaving(false);
    if (ok) onClose();
  };

  const kinds: { value: RoutineKind; label: string }[] = [
    { value: 'hourly', label: t(x.hourly) },
    { value: 'daily', label: t(x.daily) },
    { value: 'weekdays', label: t(x.weekdays) },
    { value: 'weekly', label: t(x.weekly) },
  ];
  const minutes = fields.time.slice(3, 5);

  return (
    <Sheet
      open={open}
      title={t(isNew ? x.newRoutine : x.editRoutine)}
      onClose={onClose}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t(x.cancel)}
          </Button>
          <Button variant="primary" disabled={saving} onClick={() => void save()}>
            {t(isNew ? x.create : x.save)}
          </Button>
        </>
      }
    >
      <div class="rt-dialog">
        {isNew ? (
          <>
            <Field label={t(x.who)} id="rt-bot">
              <Select
                id="rt-bot"
                value={fields.botId}
                onChange={(e) => set({ botId: e.currentTarget.value, chatId: '' })}
              >
                {bots.map((bot) => (
                  <option key={bot.id} value={bot.id}>
                    {bot.role?.de ? `${bot.name} · ${t(bot.role)}` : bot.name}
                  </option>
                ))}
              </Select>
            </Field>
            <Field label={t(x.where)} id="rt-chat">
              <Select
                id="rt-chat"
                value={fields.chatId}
                onChange={(e) => set({ chatId: e.currentTarget.value })}
              >
                <option value="">{t(x.myChat)}</option>
                {groupsWithBot(chats, fields.botId).map((chat) => (
                  <option key={chat.id} value={chat.id}>
                    {t(groupOption(chat.title))}
                  </option>
                ))}
              </Select>
            </Field>
          </>
        ) : null}
        <Field
          label={t(x.name)}
          id="rt-title"
          hint={
            submitted && missing.title ? <span class="rt-danger">{t(x.nameMissing)}</span> : null
          }
        >
          <TextInput
            id="rt-title"
            maxLength={80}
            placeholder={t(x.namePlaceholder)}
            value={fields.title}
            invalid={submitted && missing.title}
            onInput={(e) => set({ title: e.currentTarget.value })}
          />
        </Field>
        <Field
          label={t(x.what)}
          id="rt-prompt"
          hint={
            submitted && missing.prompt ? (
              <span class="rt-danger">{t(x.promptMissing)}</span>
            ) : (
              t(x.promptHint)
            )
          }
        >
          <TextArea
            id="rt-prompt"
            rows={4}
            maxLength={4000}
            placeholder={t(x.promptPlaceholder)}
            value={fields.prompt}
            invalid={submitted && missing.prompt}
            onInput={(e) => set({ prompt: e.currentTarget.value })}
          />
        </Field>
        <fieldset class="rt-when">
          <legend class="m-field__label">{t(x.when)}</legend>
          <Segmented
            label={t(x.rhythm)}
            value={fields.kind}
            options={kinds}
            onChange={(kind) => set({ kind })}
          />
          {fields.kind === 'weekly' ? (
            <Field label={t(x.weekday)} id="rt-day">
              <Select
                id="rt-day"
                value={String(fields.day)}
                onChange={(e) => set({ day: Number(e.currentTarget.value) })}
              >
                {WEEKDAY_ORDER.map((day) => (
                  <option key={day} value={String(day)}>
                    {t(WEEKDAYS[day])}
                  </option>
                ))}
              </Select>
            </Field>
          ) : null}
          {fields.kind === 'hourly' ? (
            <Field label={t(x.minute)} id="rt-minute">
              <Select
                id="rt-minute"
                value={HOURLY_MINUTES.includes(minutes) ? minutes : ''}
                onChange={(e) => set({ time: `00:${e.currentTarget.value}` })}
              >
                {HOURLY_MINUTES.includes(minutes) ? null : <option value="" disabled />}
                {HOURLY_MINUTES.map((m) => (
                  <option key={m} value={m}>
                    {t(minuteLabel(m))}
                  </option>
                ))}
              </Select>
            </Field>
          ) : (
            <Field label={t(x.time)} id="rt-time">
              <TextInput
                id="rt-time"
                type="time"
                value={fields.time}
                onInput={(e) => set({ time: nextTime(fields.time, e.currentTarget.value) })}
              />
            </Field>
          )}
          <p class="rt-preview">{`${t(scheduleText(scheduleOf(fields)))}, ${zone}`}</p>
        </fieldset>
        <p class="rt-note">{t(x.approvalNote)}</p>
      </div>
    </Sheet>
  );
}
