// The composer's status area while dictating: listening, the recording's time, transcribing.
import { formatDuration } from '../../../core/format';
import { useTranslate } from '../../../core/text';
import { LiveDot } from '../../../core/ui';
import type { DictationState } from './controller';
import './dictation.css';

export const statusTexts = {
  listening: { de: 'Hört zu', en: 'Listening' },
  transcribing: { de: 'Wird umgeschrieben', en: 'Transcribing' },
  dictate: { de: 'Diktieren', en: 'Dictate' },
  stop: { de: 'Diktat beenden', en: 'Stop dictation' },
} as const;

export function DictationStatus({ state, seconds }: { state: DictationState; seconds: number }) {
  const t = useTranslate();
  if (state === 'live') {
    return (
      <span class="dc-status">
        <LiveDot /> {t(statusTexts.listening)}
      </span>
    );
  }
  if (state === 'record') {
    return (
      <span class="dc-status dc-status--time">
        <LiveDot /> {formatDuration(seconds)}
      </span>
    );
  }
  if (state === 'transcribing') {
    return (
      <span class="dc-status">
        <span class="m-spinner" aria-hidden="true" /> {t(statusTexts.transcribing)}
      </span>
    );
  }
  return null;
}
