// The marks of the calls screen: the direction of a call, and a hung-up phone.
import type { JSX } from 'preact';
import { WideIcon } from '../../core/ui/icons';

type IconProps = { size?: number } & JSX.SVGAttributes<SVGSVGElement>;

export const CallOutMark = (p: IconProps) => (
  <WideIcon size={16} {...p}>
    <path d="M7 17L17 7M9 7h8v8" />
  </WideIcon>
);
export const CallInMark = (p: IconProps) => (
  <WideIcon size={16} {...p}>
    <path d="M17 7L7 17M15 17H7V9" />
  </WideIcon>
);
export const HungUpMark = (p: IconProps) => (
  <WideIcon size={16} {...p}>
    <path d="M3.5 14.5c4.7-4.2 12.3-4.2 17 0l-2 2.3-3.2-1.3v-2.3a9 9 0 0 0-6.6 0v2.3l-3.2 1.3z" />
  </WideIcon>
);
