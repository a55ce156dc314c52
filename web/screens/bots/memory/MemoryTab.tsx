// The bot screen's Memory tab: a form to have the bot keep something, then the team's and
// my own memories, each with a button that makes the bot forget it.
import { useState } from 'preact/hooks';
import { formatRelative } from '../../../core/format';
import { linkClick } from '../../../core/frame/nav';
import { findById, useSelect } from '../../../core/store';
import type { Memory } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, Field, IconButton, Section, Segmented, TextInput } from '../../../core/ui';
import { CheckIcon, CloseIcon } from '../../../core/ui/icons';
import { addMemory, forgetMemory, loadMemories } from './memory-store';
import { useBotList } from './use-bot-list';
import { mayRemember, memorySource, splitMemories } from './memory-model';
import './memory.css';

export const MEMORY_TEXT_MAX = 500;

type Audience = 'team' | 'me';

const texts = {
  loading: { de: 'Wird geladen …', en: 'Loading …' },
  forWhom: { de: 'Für wen', en: 'For whom' },
  team: { de: 'Fürs Team', en: 'For the team' },
  me: { de: 'Nur für mich', en: 'Just for me' },
  remember: { de: 'Merken', en: 'Remember' },
  placeholder: { de: 'Angebote immer brutto ausweisen', en: 'Always quote gross prices' },
  teamSection: { de: 'Fürs Team', en: 'For the team' },
  mineSection: { de: 'Nur für dich', en: 'Just for you' },
  noTeam: {
    de: 'Noch nichts fürs ganze Team. Was in Gruppen gesagt wird, landet hier.',
    en: 'Nothing for the whole team yet. What is said in groups lands here.',
  },
  sample: { de: 'Merk dir: Angebote immer brutto.', en: 'Remember: quotes always gross.' },
  sampleStep: { de: 'Merkt sich: Angebote immer brutto.', en: 'Keeps: quotes always gross.' },
  sampleMeta: { de: 'fürs Team', en: 'for the team' },
};

const named = (name: string) => ({
  label: { de: `${name} etwas merken lassen`, en: `Have ${name} remember something` },
  teamHint: {
    de: `${name} nutzt es in allen Chats, und alle im Team sehen es hier.`,
    en: `${name} uses it in every chat, and everyone in the team sees it here.`,
  },
  meHint: {
    de: `${name} nutzt es nur in deinem Direktchat, und nur du siehst es.`,
    en: `${name} uses it only in your direct chat, and only you see it.`,
  },
  emptyTitle: {
    de: `${name} hat sich noch nichts gemerkt`,
    en: `${name} has not kept anything yet`,
  },
  emptyBody: {
    de: `Sag es einfach im Chat. Was ${name} in einer Gruppe lernt, gilt fürs ganze Team. Was du im Direktchat erzählst, bleibt bei dir.`,
    en: `Just say it in the chat. What ${name} learns in a group is for the whole team. What you tell it in your direct chat stays with you.`,
  },
  caption: {
    de: `So sieht es im Chat aus, wenn sich ${name} etwas merkt.`,
    en: `What it looks like in the chat when ${name} keeps something.`,
  },
  noMine: {
    de: `Noch nichts nur für dich. Was du ${name} im Direktchat erzählst, landet hier.`,
    en: `Nothing just for you yet. What you tell ${name} in your direct chat lands here.`,
  },
  forget: { de: `${name} vergisst das`, en: `${name} forgets this` },
});

function MemoryEntry({ botId, memory, name }: { botId: string; memory: Memory; name: string }) {
  const t = useTranslate();
  const me = useSelect((s) => s.me);
  const people = useSelect((s) => s.people);
  const source = memorySource(memory, me, people);
  return (
    <li class="mem-entry" data-memory={memory.id}>
      <div class="mem-entry__text">
        <p>{memory.text}</p>
        <p class="mem-entry__origin">
          {source.link ? (
            <a href={source.link} onClick={linkClick(source.link)}>
              {t(source.text)}
            </a>
          ) : (
            t(source.text)
          )}
          {' · '}
          {t(formatRelative(memory.createdAt))}
        </p>
      </div>
      <IconButton label={t(named(name).forget)} onClick={() => void forgetMemory(botId, memory)}>
        <CloseIcon size={14} />
      </IconButton>
    </li>
  );
}

function EmptyMemory({ name }: { name: string }) {
  const t = useTranslate();
  const n = named(name);
  return (
    <div class="mem-empty">
      <div class="mem-empty__text">
        <h3>{t(n.emptyTitle)}</h3>
        <p>{t(n.emptyBody)}</p>
      </div>
      <figure class="mem-sample">
        <div class="mem-sample__bubble">{t(texts.sample)}</div>
        <div class="mem-sample__step">
          <span class="mem-sample__mark" aria-hidden="true">
            <CheckIcon size={12} />
          </span>
          <span>{t(texts.sampleStep)}</span>
          <span class="mem-sample__tool">memory</span>
          <span class="mem-sample__meta">{t(texts.sampleMeta)}</span>
        </div>
        <figcaption>{t(n.caption)}</figcaption>
      </figure>
    </div>
  );
}

export function MemoryTab({ botId }: { botId: string }) {
  const t = useTranslate();
  const name = useSelect((s) => findById(s.bots, botId)?.name ?? '');
  const list = useSelect((s) => s.memories.get(botId));
  const [text, setText] = useState('');
  const [audience, setAudience] = useState<Audience>('team');
  const [adding, setAdding] = useState(false);

  useBotList(botId, list !== undefined, loadMemories, false);

  const n = named(name);
  const submit = async () => {
    if (!mayRemember(text, adding)) return;
    setAdding(true);
    const kept = await addMemory(botId, text.trim(), audience === 'me');
    setAdding(false);
    if (kept) setText('');
  };

  const form = (
    <form
      class="mem-form"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <Field label={t(n.label)} id={`mem-text-${botId}`}>
        <TextInput
          id={`mem-text-${botId}`}
          value={text}
          maxLength={MEMORY_TEXT_MAX}
          placeholder={t(texts.placeholder)}
          onInput={(e) => setText(e.currentTarget.value)}
        />
      </Field>
      <div class="mem-form__row">
        <Segmented<Audience>
          value={audience}
          label={t(texts.forWhom)}
          onChange={setAudience}
          options={[
            { value: 'team', label: t(texts.team) },
            { value: 'me', label: t(texts.me) },
          ]}
        />
        <Button type="submit" variant="primary" disabled={!mayRemember(text, adding)}>
          {t(texts.remember)}
        </Button>
      </div>
      <p class="mem-quiet">{t(audience === 'team' ? n.teamHint : n.meHint)}</p>
    </form>
  );

  if (!list) {
    return (
      <div class="mem-tab">
        {form}
        <p class="mem-loading">
          <span class="m-spinner" aria-hidden="true" /> {t(texts.loading)}
        </p>
      </div>
    );
  }
  const { team, mine } = splitMemories(list);
  const count = (k: number) => (k ? <span class="mem-count">{k}</span> : null);
  return (
    <div class="mem-tab">
      {form}
      {list.length === 0 ? (
        <EmptyMemory name={name} />
      ) : (
        <>
          <Section
            title={
              <>
                {t(texts.teamSection)} {count(team.length)}
              </>
            }
          >
            {team.length ? (
              <ul class="mem-list" aria-label={t(texts.teamSection)}>
                {team.map((m) => (
                  <MemoryEntry key={m.id} botId={botId} memory={m} name={name} />
                ))}
              </ul>
            ) : (
              <p class="mem-quiet">{t(texts.noTeam)}</p>
            )}
          </Section>
          <Section
            title={
              <>
                {t(texts.mineSection)} {count(mine.length)}
              </>
            }
          >
            {mine.length ? (
              <ul class="mem-list" aria-label={t(texts.mineSection)}>
                {mine.map((m) => (
                  <MemoryEntry key={m.id} botId={botId} memory={m} name={name} />
                ))}
              </ul>
            ) : (
              <p class="mem-quiet">{t(n.noMine)}</p>
            )}
          </Section>
        </>
      )}
    </div>
  );
}
