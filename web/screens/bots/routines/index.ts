// What other screens use of routines: the display texts, the actions and the dialog.
export { RoutineDialog } from './RoutineDialog';
export { RoutineRow } from './RoutineRow';
export {
  createRoutine,
  deleteRoutine,
  runRoutineNow,
  toggleRoutine,
  updateRoutine,
} from './actions';
export type { RoutineChange, RoutineFields } from './actions';
export { HOURLY_MINUTES, WEEKDAYS, lastRunText, nextRunText, scheduleText } from './schedule-texts';
export type { LastRunText, RoutineKind, Schedule } from './schedule-texts';
