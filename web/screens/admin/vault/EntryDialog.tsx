// The entry dialog: a new entry (name, value, note, bots, asking) or an existing one (all but
// the name; a value only when a new one is typed). The typed value lives in this dialog only
// and is dropped when it closes.
import { useId, useState } from 'preact/hooks';
import { BotAvatar } from '../../../core/avatars';
import { useSelect } from '../../../core/store';
import type { VaultEntry } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, Field, Sheet, Switch, TextInput } from '../../../core/ui';
import { createEntry, updateEntry } from './actions';
import {
  initialBotIds,
  nameError,
  normalizeName,
  NOTE_MAX,
  ownerName,
  validName,
  VALUE_MAX,
  valueError,
} from './rules';
import { askOther, computerLine, editTitle, mayUse, vaultTexts } from './texts';

type Refused = { name: string; code: 'invalid_name' | 'reserved_name' | 'name_taken' };

function DialogBody({ entry, onClose }: { entry: VaultEntry | null; onClose: () => void }) {
  const t = useTranslate();
  const bots = useSelect((s) => s.bots);
  const computers = useSelect((s) => s.computers);
  const people = useSelect((s) => s.people);
  const me = useSelect((s) => s.me);
  const isNew = entry === null;
  const [name, setName] = useState(entry?.name ?? '');
  const [value, setValue] = useState('');
  const [shown, setShown] = useState(false);
  const [note, setNote] = useState(entry?.note ?? '');
  const [ask, setAsk] = useState(entry ? entry.ask : true);
  const [botIds, setBotIds] = useState<string[]>(() => initialBotIds(entry, bots));
  const [submitted, setSubmitted] = useState(false);
  const [saving, setSaving] = useState(false);
  const [refused, setRefused] = useState<Refused | null>(null);
  const formId = useId();

  const refusedHere = refused && refused.name === name ? refused : null;
  const nameProblem = isNew
    ? refusedHere?.code === 'invalid_name'
      ? vaultTexts.nameFormat
      : refusedHere?.code === 'reserved_name'
        ? vaultTexts.nameReserved
        : nameError(name, refusedHere?.code === 'name_taken' ? name : null)
    : null;
  const valueProblem = valueError(value, isNew);

  const submit = async (event: Event) => {
    event.preventDefault();
    setSubmitted(true);
    if (nameProblem || valueProblem || saving) return;
    setSaving(true);
    try {
      if (entry) {
        const change = { note: note.trim(), ask, botIds, ...(value ? { value } : {}) };
        if (await updateEntry(entry.id, change)) onClose();
        return;
      }
      const outcome = await createEntry({ name, value, note: note.trim(), ask, botIds });
      if (outcome === 'ok') onClose();
      else if (outcome !== 'failed') setRefused({ name, code: outcome });
    } finally {
      setSaving(false);
    }
  };

  const toggleBot = (id: string, on: boolean) =>
    setBotIds((ids) => (on ? [...ids.filter((x) => x !== id), id] : ids.filter((x) => x !== id)));

  const askText = !ask
    ? vaultTexts.askOff
    : entry && entry.createdBy !== me
      ? askOther(ownerName(entry, people))
      : vaultTexts.askMine;

  const shownName = name || (entry?.name ?? '');

  return (
    <Sheet
      open
      width={500}
      title={isNew ? t(vaultTexts.newEntry) : t(editTitle(entry.name))}
      onClose={onClose}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t(vaultTexts.cancel)}
          </Button>
          <Button variant="primary" type="submit" form={formId} disabled={saving}>
            {t(isNew ? vaultTexts.putIn : vaultTexts.save)}
          </Button>
        </>
      }
    >
      <form id={formId} class="vault-form" autoComplete="off" onSubmit={(e) => void submit(e)}>
        {isNew ? (
          <Field
            label={t(vaultTexts.name)}
            id={`${formId}-name`}
            hint={
              submitted && nameProblem ? (
                <span class="vault-error" role="alert">
                  {t(nameProblem)}
                </span>
              ) : validName(name) ? (
                <>
                  {t(vaultTexts.nameHintValid)} <code>${name}</code>
                </>
              ) : (
                t(vaultTexts.nameHint)
              )
            }
          >
            <TextInput
              id={`${formId}-name`}
              class="vault-mono"
              value={name}
              spellcheck={false}
              autoComplete="off"
              placeholder="GITHUB_TOKEN"
              invalid={submitted && nameProblem !== null}
              aria-describedby={`${formId}-name-hint`}
              onInput={(e) => {
                const input = e.currentTarget;
                const next = normalizeName(input.value);
                input.value = next;
                setName(next);
              }}
            />
          </Field>
        ) : null}
        <Field
          label={t(isNew ? vaultTexts.value : vaultTexts.newValue)}
          id={`${formId}-value`}
          hint={
            submitted && valueProblem ? (
              <span class="vault-error" role="alert">
                {t(valueProblem)}
              </span>
            ) : (
              t(isNew ? vaultTexts.valueHintNew : vaultTexts.valueHintEdit)
            )
          }
        >
          <div class="vault-value">
            <TextInput
              id={`${formId}-value`}
              type={shown ? 'text' : 'password'}
              class={value ? 'vault-mono' : undefined}
              value={value}
              maxLength={VALUE_MAX}
              spellcheck={false}
              autoComplete="new-password"
              placeholder={t(isNew ? vaultTexts.valuePlaceholder : vaultTexts.newValuePlaceholder)}
              invalid={submitted && valueProblem !== null}
              aria-describedby={`${formId}-value-hint`}
              onInput={(e) => setValue(e.currentTarget.value)}
            />
            <Button size="sm" variant="ghost" onClick={() => setShown((v) => !v)}>
              {t(shown ? vaultTexts.hideValue : vaultTexts.showValue)}
            </Button>
          </div>
        </Field>
        <Field label={t(vaultTexts.note)} id={`${formId}-note`} hint={t(vaultTexts.noteHint)}>
          <TextInput
            id={`${formId}-note`}
            value={note}
            maxLength={NOTE_MAX}
            autoComplete="off"
            placeholder={t(vaultTexts.notePlaceholder)}
            onInput={(e) => setNote(e.currentTarget.value)}
          />
        </Field>
        <fieldset class="vault-bots">
          <legend class="m-field__label">{t(vaultTexts.whoMayUse)}</legend>
          {bots.length === 0 ? (
            <p class="vault-muted">{t(vaultTexts.noBots)}</p>
          ) : (
            <ul class="vault-bots__list">
              {bots.map((bot) => {
                const computer = computers.find((c) => c.id === bot.computerId);
                return (
                  <li class="vault-bot" key={bot.id}>
                    <BotAvatar bot={bot} size={28} />
                    <div class="vault-bot__text">
                      <div class="vault-bot__name">{bot.name}</div>
                      {computer ? (
                        <div class="vault-muted">{t(computerLine(computer.name))}</div>
                      ) : (
                        <div class="vault-warn">{t(vaultTexts.noComputerYet)}</div>
                      )}
                    </div>
                    <Switch
                      checked={botIds.includes(bot.id)}
                      label={t(mayUse(bot.name, shownName || vaultTexts.theEntry))}
                      onChange={(on) => toggleBot(bot.id, on)}
                    />
                  </li>
                );
              })}
            </ul>
          )}
        </fieldset>
        <div class="vault-ask">
          <div class="vault-ask__text">
            <div class="vault-bot__name">{t(vaultTexts.askSwitch)}</div>
            <p class="vault-muted">{t(askText)}</p>
          </div>
          <Switch checked={ask} label={t(vaultTexts.askSwitch)} onChange={setAsk} />
        </div>
      </form>
    </Sheet>
  );
}

/** The dialog; a fresh one (with empty fields) each time it opens. */
export function EntryDialog(props: {
  open: boolean;
  entry: VaultEntry | null;
  onClose: () => void;
}) {
  if (!props.open) return null;
  return <DialogBody key={props.entry?.id ?? 'new'} entry={props.entry} onClose={props.onClose} />;
}
