// The marks of the calls screen: the direction of a call, and a hung-up phone.
import { ArrowUpRightIcon, defineIcon, restyleIcon } from '../../core/ui/icons';
import { CHAT_ICON } from './icons';

export const CallOutMark = restyleIcon(ArrowUpRightIcon, CHAT_ICON);
export const CallInMark = defineIcon('call-in', <path d="M17 7L7 17M15 17H7V9" />, CHAT_ICON);
export const HungUpMark = defineIcon(
  'hung-up',
  <path d="M3.5 14.5c4.7-4.2 12.3-4.2 17 0l-2 2.3-3.2-1.3v-2.3a9 9 0 0 0-6.6 0v2.3l-3.2 1.3z" />,
  CHAT_ICON,
);
