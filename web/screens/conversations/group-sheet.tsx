// The side sheet that creates a group chat or edits one: name, topic and the
// bots taking part. Every person of the workspace sees every group.
import { useEffect, useState } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { get, useSelect, type Chat } from '../../core/store';
import { textIn } from '../../core/text';
import { Button, Field, Sheet, TextArea, TextInput } from '../../core/ui';
import { createGroup, updateGroup } from './groups';
import './group-sheet.css';

export const NAME_MAX = 60;
export const TOPIC_MAX = 200;

const texts = {
  newTitle: { de: 'Neue Gruppe', en: 'New group' },
  editTitle: { de: 'Gruppe bearbeiten', en: 'Edit group' },
  name: { de: 'Name', en: 'Name' },
  namePlaceholder: { de: 'zum Beispiel Launch Frühjahr', en: 'for example Spring launch' },
  topic: { de: 'Worum es geht', en: 'What it is about' },
  topicHint: { de: 'Optional. Die Bots lesen das mit.', en: 'Optional. The bots read it too.' },
  bots: { de: 'Bots', en: 'Bots' },
  noBots: { de: 'Noch keine Bots im Workspace.', en: 'No bots in the workspace yet.' },
  note: {
    de: 'Mit mehreren Bots antwortet jeder, wenn du ihn mit @Name ansprichst. Ein einzelner Bot antwortet auf alles.',
    en: 'With several bots each answers when you address it with @name. A single bot answers everything.',
  },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  create: { de: 'Gruppe anlegen', en: 'Create group' },
  save: { de: 'Speichern', en: 'Save' },
};

const everyone = (n: number) => ({
  de: `Alle ${n} Menschen im Workspace sehen die Gruppe.`,
  en: `All ${n} people in the workspace see the group.`,
});

interface Draft {
  name: string;
  topic: string;
  bots: string[];
}

function draftOf(group: Chat | null): Draft {
  if (!group) return { name: '', topic: '', bots: [] };
  const state = get();
  const botIds = new Set(state.bots.map((bot) => bot.id));
  return {
    name: group.title.de,
    topic: group.topic?.de ?? '',
    bots: group.members.filter((id) => botIds.has(id)),
  };
}

export function GroupSheet(props: {
  open: boolean;
  /** The group to edit; null for a new group. */
  group?: Chat | null;
  onClose: () => void;
  /** Told the id of a newly created group, after the sheet closed. */
  onCreated?: (chatId: string) => void;
}) {
  const { open, group = null, onClose, onCreated } = props;
  const lang = useSelect((s) => s.lang);
  const bots = useSelect((s) => s.bots);
  const peopleCount = useSelect((s) => s.people.length);
  const t = (text: { de: string; en: string }) => textIn(lang, text);
  const [draft, setDraft] = useState<Draft>(() => draftOf(group));
  const [saving, setSaving] = useState(false);

  // The fields start afresh each time the sheet opens.
  useEffect(() => {
    if (open) {
      setDraft(draftOf(group));
      setSaving(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, group?.id]);

  const toggleBot = (id: string, on: boolean) =>
    setDraft((d) => ({
      ...d,
      bots: on ? (d.bots.includes(id) ? d.bots : [...d.bots, id]) : d.bots.filter((b) => b !== id),
    }));

  const name = draft.name.trim();
  const save = async () => {
    if (!name || saving) return;
    setSaving(true);
    const topic = draft.topic.trim();
    if (group) {
      const saved = await updateGroup(group.id, { title: name, topic, bots: draft.bots });
      setSaving(false);
      if (saved) onClose();
      return;
    }
    const id = await createGroup(name, draft.bots, topic);
    setSaving(false);
    if (id) {
      onClose();
      onCreated?.(id);
    }
  };

  const idPrefix = group ? `group-${group.id}` : 'group-new';
  return (
    <Sheet
      open={open}
      title={t(group ? texts.editTitle : texts.newTitle)}
      onClose={onClose}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t(texts.cancel)}
          </Button>
          <Button variant="primary" disabled={!name || saving} onClick={() => void save()}>
            {t(group ? texts.save : texts.create)}
          </Button>
        </>
      }
    >
      <form
        class="group-sheet"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <Field label={t(texts.name)} id={`${idPrefix}-name`}>
          <TextInput
            id={`${idPrefix}-name`}
            value={draft.name}
            maxLength={NAME_MAX}
            placeholder={t(texts.namePlaceholder)}
            onInput={(e) => setDraft({ ...draft, name: e.currentTarget.value })}
          />
        </Field>
        <Field label={t(texts.topic)} id={`${idPrefix}-topic`} hint={t(texts.topicHint)}>
          <TextArea
            id={`${idPrefix}-topic`}
            value={draft.topic}
            maxLength={TOPIC_MAX}
            rows={3}
            aria-describedby={`${idPrefix}-topic-hint`}
            onInput={(e) => setDraft({ ...draft, topic: e.currentTarget.value })}
          />
        </Field>
        <fieldset class="group-sheet__bots">
          <legend class="m-field__label">{t(texts.bots)}</legend>
          {bots.length === 0 ? (
            <p class="group-sheet__quiet">{t(texts.noBots)}</p>
          ) : (
            bots.map((bot) => {
              const id = `${idPrefix}-bot-${bot.id}`;
              return (
                <label class="group-sheet__bot" for={id} key={bot.id}>
                  <input
                    id={id}
                    type="checkbox"
                    checked={draft.bots.includes(bot.id)}
                    onChange={(e) => toggleBot(bot.id, e.currentTarget.checked)}
                  />
                  <BotAvatar bot={bot} size={28} />
                  <span class="group-sheet__bot-name">{bot.name}</span>
                  <span class="group-sheet__bot-role">{t(bot.role)}</span>
                </label>
              );
            })
          )}
        </fieldset>
        <p class="group-sheet__note">{t(texts.note)}</p>
        {peopleCount > 1 ? <p class="group-sheet__note">{t(everyone(peopleCount))}</p> : null}
      </form>
    </Sheet>
  );
}
