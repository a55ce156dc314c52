// A routine as one line of the chat's details panel: title, schedule, Run now and its switch.
import type { Routine } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { IconButton, Switch } from '../../../core/ui';
import { BoltIcon } from '../../../core/ui/icons';
import { runRoutineNow, toggleRoutine } from './actions';
import { scheduleText } from './schedule-texts';
import { routineTexts as x } from './texts';
import './routines.css';

export function RoutineLine({ routine }: { routine: Routine }) {
  const t = useTranslate();
  const title = t(routine.title);
  return (
    <li class="rt-line" data-routine={routine.id}>
      <div class="rt-line__text">
        <div class="rt-line__title">{title}</div>
        <div class="rt-line__when">{t(scheduleText(routine))}</div>
      </div>
      <IconButton
        label={t(x.runNow)}
        disabled={routine.lastStatus === 'running'}
        onClick={() => void runRoutineNow(routine.id)}
      >
        <BoltIcon size={16} />
      </IconButton>
      <Switch
        checked={routine.enabled}
        label={t({ de: `${routine.title.de} an`, en: `${routine.title.en} on` })}
        onChange={() => void toggleRoutine(routine.id)}
      />
    </li>
  );
}
