// One routine on the routines screen: avatar, title, schedule and next run, how the last run
// went, where the results go, and its actions (run now, edit, delete, the on switch).
import { useState } from 'preact/hooks';
import { BotAvatar } from '../../../core/avatars';
import { linkClick } from '../../../core/frame/nav';
import { findById, useSelect } from '../../../core/store';
import type { Routine } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, ConfirmDialog, IconButton, Menu, MenuItem, Switch } from '../../../core/ui';
import { MoreIcon } from '../../../core/ui/icons';
import { deleteRoutine, runRoutineNow, toggleRoutine } from './actions';
import { lastRunText, nextRunText, scheduleText } from './schedule-texts';
import { deleteTitle, offlineWarning, routineTexts as x, switchLabel } from './texts';

export function RoutineRow({ routine, onEdit }: { routine: Routine; onEdit: () => void }) {
  const t = useTranslate();
  const bot = useSelect((s) => findById(s.bots, routine.botId));
  const chat = useSelect((s) => findById(s.chats, routine.chatId));
  const computer = useSelect((s) =>
    bot?.computerId ? findById(s.computers, bot.computerId) : undefined,
  );
  const [asking, setAsking] = useState(false);
  const running = routine.lastStatus === 'running';
  const last = lastRunText(routine);
  const chatPath = `/chat/${encodeURIComponent(routine.chatId)}`;

  return (
    <div class={`rt-row${routine.enabled ? '' : ' rt-row--paused'}`} data-routine={routine.id}>
      <span class="rt-row__avatar">{bot ? <BotAvatar bot={bot} size={34} /> : null}</span>
      <div class="rt-row__text">
        <div class="rt-row__title">{t(routine.title)}</div>
        <div class="rt-row__line">
          {bot?.name ?? ''}
          {' · '}
          {t(scheduleText(routine))}
          {' · '}
          {routine.enabled ? `${t(x.nextRun)} ${t(nextRunText(routine.nextRunAt))}` : t(x.paused)}
        </div>
        <div class="rt-row__line rt-row__status">
          {running ? <span class="rt-spinner" role="status" aria-label={t(last?.text)} /> : null}
          {last ? <span class={last.danger ? 'rt-danger' : undefined}>{t(last.text)}</span> : null}
          {chat ? (
            <a href={chatPath} onClick={linkClick(chatPath)}>
              {chat.kind === 'group' ? t(chat.title) : t(x.inTheChat)}
            </a>
          ) : null}
          {computer?.status === 'offline' ? (
            <span class="rt-warning">{t(offlineWarning(computer.name))}</span>
          ) : null}
        </div>
      </div>
      <div class="rt-row__actions">
        <Button
          class="rt-row__run"
          size="sm"
          variant="outline"
          disabled={running}
          onClick={() => void runRoutineNow(routine.id)}
        >
          {t(x.runNow)}
        </Button>
        <Menu
          align="end"
          label={t(x.more)}
          trigger={({ toggle, buttonProps }) => (
            <IconButton label={t(x.more)} onClick={toggle} {...buttonProps}>
              <MoreIcon size={18} />
            </IconButton>
          )}
        >
          <MenuItem onSelect={() => void runRoutineNow(routine.id)}>{t(x.runNow)}</MenuItem>
          <MenuItem onSelect={onEdit}>{t(x.edit)}</MenuItem>
          <MenuItem danger onSelect={() => setAsking(true)}>
            {t(x.delete)}
          </MenuItem>
        </Menu>
        <Switch
          checked={routine.enabled}
          label={t(switchLabel(routine.title))}
          onChange={() => void toggleRoutine(routine.id)}
        />
      </div>
      <ConfirmDialog
        open={asking}
        destructive
        title={t(deleteTitle(routine.title))}
        body={t(x.deleteBody)}
        confirmLabel={t(x.deleteConfirm)}
        onConfirm={() => void deleteRoutine(routine.id)}
        onClose={() => setAsking(false)}
      />
    </div>
  );
}
