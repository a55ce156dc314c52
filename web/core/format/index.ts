export { formatEuro } from './money';
export { formatRelative } from './relative';
export {
  formatClock,
  formatDateTime,
  formatDayTime,
  formatDuration,
  isToday,
  type TimeInput,
} from './time';
