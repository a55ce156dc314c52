// The follow-ups a bot set itself, for the bot screen's Overview tab: each with its due
// time and chat, and a button that removes it.
import { formatDateTime } from '../../../core/format';
import { findById, useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { IconButton, Section } from '../../../core/ui';
import { CloseIcon } from '../../../core/ui/icons';
import { followupWhere } from './memory-model';
import { loadFollowups, removeFollowup } from './memory-store';
import { useBotList } from './use-bot-list';
import './memory.css';

const texts = {
  title: { de: 'Wiedervorlagen', en: 'Follow-ups' },
  loading: { de: 'Wird geladen', en: 'Loading' },
  remove: { de: 'Wiedervorlage streichen', en: 'Remove follow-up' },
};

export function FollowupsList({ botId }: { botId: string }) {
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const chats = useSelect((s) => s.chats);
  const name = useSelect((s) => findById(s.bots, botId)?.name ?? '');
  const list = useSelect((s) => s.followups.get(botId));

  useBotList(botId, list !== undefined, loadFollowups, true);

  return (
    <Section title={t(texts.title)}>
      {!list ? (
        <p class="mem-loading">
          <span class="m-spinner" aria-hidden="true" /> {t(texts.loading)}
        </p>
      ) : list.length === 0 ? (
        <p class="mem-quiet">
          {t({
            de: `Keine offenen. Sagt jemand „melde dich morgen dazu“, setzt sich ${name} selbst eine.`,
            en: `None open. When someone says "get back to me on this tomorrow", ${name} sets one itself.`,
          })}
        </p>
      ) : (
        <ul class="mem-list" aria-label={t(texts.title)}>
          {list.map((followup) => {
            const where = followupWhere(followup, chats);
            return (
              <li key={followup.id} class="mem-entry" data-followup={followup.id}>
                <div class="mem-entry__text">
                  <p>{followup.note}</p>
                  <p class="mem-entry__origin">
                    {formatDateTime(followup.dueAt, lang)}
                    {where ? ` · ${t(where)}` : ''}
                  </p>
                </div>
                <IconButton
                  label={t(texts.remove)}
                  onClick={() => void removeFollowup(botId, followup)}
                >
                  <CloseIcon size={14} />
                </IconButton>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}
