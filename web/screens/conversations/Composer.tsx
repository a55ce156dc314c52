// The composer: a growing text area with the mention picker, Enter to send, and the place
// of the dictation button and its status.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { useSelect } from '../../core/store';
import type { Bot } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { showToast } from '../../core/toast/toast';
import { IconButton } from '../../core/ui';
import { cutText, DictationStatus, MAX_MESSAGE, statusTexts, useDictation } from './dictation';
import { MicIcon, SendIcon } from './icons';
import { matchingBots, mentionQuery, takeMention } from './mentions';
import { texts } from './texts';

export { MAX_MESSAGE };
/** The text area grows with its content up to this height, in pixels. */
const MAX_HEIGHT = 168;

export interface ComposerProps {
  chatId: string;
  label: string;
  /** The chat's bots for the mention picker; empty outside groups. */
  mentionable: readonly Bot[];
  draft: string;
  setDraft: (draft: string) => void;
  onSend: (text: string) => void;
  /** Lets the screen move the focus here ("Anders machen"). */
  focusRef?: { current: HTMLTextAreaElement | null };
}

/** What a key press in the text area means, in order of precedence. */
export type KeyIntent =
  'stop-dictation' | 'picker-next' | 'picker-prev' | 'picker-take' | 'send' | 'none';

export function keyIntent(
  key: string,
  shift: boolean,
  composing: boolean,
  pickerOpen: boolean,
  dictating = false,
): KeyIntent {
  if (key === 'Escape' && dictating) return 'stop-dictation';
  if (pickerOpen) {
    if (key === 'ArrowDown') return 'picker-next';
    if (key === 'ArrowUp') return 'picker-prev';
    if ((key === 'Enter' || key === 'Tab') && !composing) return 'picker-take';
  }
  if (key === 'Enter' && !shift && !composing) return 'send';
  return 'none';
}

export function Composer(props: ComposerProps) {
  const { chatId, label, mentionable, draft, setDraft, onSend } = props;
  const t = useTranslate();
  const area = useRef<HTMLTextAreaElement>(null);
  const [selected, setSelected] = useState(0);
  const query = mentionable.length ? mentionQuery(draft) : null;
  const choices = query === null ? [] : matchingBots(mentionable, query);
  const pickerOpen = choices.length > 0;
  const lang = useSelect((s) => s.lang);
  const canTranscribe = useSelect((s) =>
    s.keys.some((k) => k.provider === 'openai' || k.provider === 'groq'),
  );
  const draftNow = useRef(draft);
  draftNow.current = draft;
  const dictation = useDictation(chatId, {
    lang: () => lang,
    canTranscribe: () => canTranscribe,
    readDraft: () => draftNow.current,
    writeDraft: (next) => {
      draftNow.current = next;
      setDraft(next);
    },
    report: (text) => showToast(text),
  });
  const dictating = dictation.state === 'live' || dictation.state === 'record';

  useEffect(() => setSelected(0), [query]);
  useEffect(() => {
    if (props.focusRef) props.focusRef.current = area.current;
  });
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    el.style.height = 'auto';
    // An empty draft is one row high as it stands; measuring it would force a layout of the
    // whole screen while a chat first renders.
    if (draft) el.style.height = `${Math.min(el.scrollHeight, MAX_HEIGHT)}px`;
  }, [draft]);

  const blank = draft.trim() === '';
  const send = () => {
    if (blank) return;
    dictation.stop();
    onSend(cutText(draft));
    draftNow.current = '';
    setDraft('');
  };
  const take = (bot: Bot) => {
    setDraft(takeMention(draft, bot.name));
    area.current?.focus();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const composing = event.isComposing || event.keyCode === 229;
    const intent = keyIntent(event.key, event.shiftKey, composing, pickerOpen, dictating);
    if (intent === 'none') return;
    event.preventDefault();
    if (intent === 'stop-dictation') dictation.stop();
    else if (intent === 'picker-next') setSelected((selected + 1) % choices.length);
    else if (intent === 'picker-prev')
      setSelected((selected - 1 + choices.length) % choices.length);
    else if (intent === 'picker-take') take(choices[Math.min(selected, choices.length - 1)]);
    else send();
  };

  const listId = `ch-picker-${chatId}`;
  return (
    <div class="ch-composer">
      {pickerOpen ? (
        <ul class="ch-picker" id={listId} role="listbox" aria-label={t(texts.botsHere)}>
          {choices.map((bot, i) => (
            <li
              key={bot.id}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === selected}
              class={`ch-picker__item${i === selected ? ' ch-picker__item--selected' : ''}`}
              onMouseEnter={() => setSelected(i)}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => take(bot)}
            >
              <BotAvatar bot={bot} size={22} />
              <span class="ch-picker__name">{bot.name}</span>
              <span class="ch-picker__role">{t(bot.role)}</span>
              <span class="ch-picker__status">{t(bot.statusText)}</span>
            </li>
          ))}
        </ul>
      ) : null}
      <div class="ch-composer__box">
        <textarea
          ref={area}
          class="ch-composer__input"
          rows={1}
          maxLength={MAX_MESSAGE}
          placeholder={label}
          aria-label={label}
          value={draft}
          role={mentionable.length ? 'combobox' : undefined}
          aria-expanded={mentionable.length ? pickerOpen : undefined}
          aria-controls={pickerOpen ? listId : undefined}
          aria-activedescendant={pickerOpen ? `${listId}-${selected}` : undefined}
          aria-autocomplete={mentionable.length ? 'list' : undefined}
          onInput={(e) => setDraft((e.currentTarget as HTMLTextAreaElement).value)}
          onKeyDown={onKeyDown}
        />
        <div class="ch-composer__bar">
          <div class="ch-composer__status" aria-live="polite">
            <DictationStatus state={dictation.state} seconds={dictation.seconds} />
          </div>
          <IconButton
            label={t(dictating ? statusTexts.stop : statusTexts.dictate)}
            class={`ch-composer__dictate${dictation.way === 'none' ? ' dc-faint' : ''}`}
            aria-pressed={dictating}
            disabled={dictation.state === 'transcribing'}
            onClick={dictation.toggle}
          >
            <MicIcon size={17} />
          </IconButton>
          <IconButton
            label={t(texts.send)}
            class="ch-composer__send"
            disabled={blank}
            onClick={send}
          >
            <SendIcon size={17} />
          </IconButton>
        </div>
      </div>
    </div>
  );
}
