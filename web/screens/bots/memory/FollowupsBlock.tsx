// A bot's follow-ups in the chat's details panel: the first three, loaded at once, hidden
// while there are none; the bot screen lists them all.
import { formatDateTime } from '../../../core/format';
import { useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { IconButton } from '../../../core/ui';
import { CloseIcon } from '../../../core/ui/icons';
import { AppLink } from '../AppLink';
import { loadFollowups, removeFollowup } from './memory-store';
import { useBotList } from './use-bot-list';
import './memory.css';

const SHOWN = 3;

const texts = {
  title: { de: 'Wiedervorlagen', en: 'Follow-ups' },
  all: (n: number) => ({ de: `Alle ${n}`, en: `All ${n}` }),
  remove: { de: 'Wiedervorlage streichen', en: 'Remove follow-up' },
};

export function FollowupsBlock({ botId }: { botId: string }) {
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const list = useSelect((s) => s.followups.get(botId));

  useBotList(botId, list !== undefined, loadFollowups, true);

  if (!list || list.length === 0) return null;
  return (
    <section class="dt-block" data-block="followups">
      <h3 class="dt-block__head">
        {t(texts.title)}
        {list.length > SHOWN ? (
          <AppLink href={`/bots/${encodeURIComponent(botId)}`}>{t(texts.all(list.length))}</AppLink>
        ) : null}
      </h3>
      <ul class="mem-list" aria-label={t(texts.title)}>
        {list.slice(0, SHOWN).map((followup) => (
          <li key={followup.id} class="mem-entry" data-followup={followup.id}>
            <div class="mem-entry__text">
              <p class="mem-entry__note">{followup.note}</p>
              <p class="mem-entry__origin">{formatDateTime(followup.dueAt, lang)}</p>
            </div>
            <IconButton
              label={t(texts.remove)}
              onClick={() => void removeFollowup(botId, followup)}
            >
              <CloseIcon size={14} />
            </IconButton>
          </li>
        ))}
      </ul>
    </section>
  );
}
