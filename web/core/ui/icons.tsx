// The app's line icons, drawn in the current text colour; decorative unless labelled by their parent.
import type { JSX } from 'preact';

export type IconProps = { size?: number } & JSX.SVGAttributes<SVGSVGElement>;

/** The frame every line icon is drawn in; an area's own icons use it too. */
export function Icon({
  size = 16,
  children,
  ...rest
}: IconProps & { children: JSX.Element | JSX.Element[] }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width={2}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      {children}
    </svg>
  );
}

export const CloseIcon = (p: IconProps) => (
  <Icon {...p}>
    <path d="M6 6l12 12M18 6L6 18" />
  </Icon>
);
export const CheckIcon = (p: IconProps) => (
  <Icon {...p}>
    <path d="M5 12.5l4.5 4.5L19 7.5" />
  </Icon>
);
export const WarningIcon = (p: IconProps) => (
  <Icon {...p}>
    <path d="M12 3.5L2.5 20h19L12 3.5z" />
    <path d="M12 10v4.5M12 17.5v.01" />
  </Icon>
);
export const ArrowUpRightIcon = (p: IconProps) => (
  <Icon {...p}>
    <path d="M7 17L17 7M9 7h8v8" />
  </Icon>
);

// Navigation and workspace icons sit beside larger text, so they start a size up with a lighter line.
export function WideIcon({
  children,
  ...p
}: IconProps & { children: JSX.Element | JSX.Element[] }) {
  return (
    <Icon size={18} stroke-width={1.8} {...p}>
      {children}
    </Icon>
  );
}
export const SearchIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <circle cx="11" cy="11" r="6.5" />
    <path d="m20 20-4.2-4.2" />
  </WideIcon>
);
export const InboxIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M4 13h4l1.5 3h5L16 13h4" />
    <path d="M5.5 5h13L20 13v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1v-5z" />
  </WideIcon>
);
export const HomeIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M4 11 12 4l8 7" />
    <path d="M6 9.5V20h12V9.5" />
  </WideIcon>
);
export const PhoneIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M5 4h3.5l1.6 4.2-2.2 1.4a11 11 0 0 0 6.5 6.5l1.4-2.2L20 15.5V19a1 1 0 0 1-1 1A16 16 0 0 1 4 5a1 1 0 0 1 1-1z" />
  </WideIcon>
);
export const BotsIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <rect x="4" y="6" width="16" height="13" rx="5" />
    <path d="M9.5 12v1.5M14.5 12v1.5M12 3v3" />
  </WideIcon>
);
export const RoutineIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <circle cx="12" cy="12" r="8" />
    <path d="M12 7.5V12l3 2" />
  </WideIcon>
);
export const ComputerIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <rect x="3.5" y="4.5" width="17" height="11.5" rx="2" />
    <path d="M8.5 20h7M12 16v4" />
  </WideIcon>
);
export const PlugIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M9 3v5M15 3v5M6.5 8h11v3a5.5 5.5 0 0 1-11 0z" />
    <path d="M12 16.5V21" />
  </WideIcon>
);
export const LockIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <rect x="5" y="10.5" width="14" height="9.5" rx="2" />
    <path d="M8.5 10.5V8a3.5 3.5 0 0 1 7 0v2.5" />
  </WideIcon>
);
export const TeamIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <circle cx="9" cy="9" r="3.2" />
    <path d="M3.5 19a5.5 5.5 0 0 1 11 0" />
    <circle cx="17" cy="10" r="2.5" />
    <path d="M16 14.6a4.5 4.5 0 0 1 5 4.4" />
  </WideIcon>
);
export const GroupIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M8 10h.01M12 10h.01M16 10h.01" />
    <path d="M5 4.5h14a1.5 1.5 0 0 1 1.5 1.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-4.5 3.5V16.5H5A1.5 1.5 0 0 1 3.5 15V6A1.5 1.5 0 0 1 5 4.5z" />
  </WideIcon>
);
export const ChatsIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M5 5h14a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1h-8l-5 4v-4H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z" />
  </WideIcon>
);
export const MoreIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <circle cx="5.5" cy="12" r="1" />
    <circle cx="12" cy="12" r="1" />
    <circle cx="18.5" cy="12" r="1" />
  </WideIcon>
);
export const PlusIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M12 5v14M5 12h14" />
  </WideIcon>
);
export const ChevronIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="m8 10 4 4 4-4" />
  </WideIcon>
);
export const ArrowIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M5 12h14M13 6l6 6-6 6" />
  </WideIcon>
);
export const BoltIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M13 3 5 13.5h6L10 21l8-10.5h-6z" />
  </WideIcon>
);
export const CheckCircleIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <circle cx="12" cy="12" r="8.5" />
    <path d="m8.5 12.2 2.4 2.4 4.8-5" />
  </WideIcon>
);
export const CloudOffIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M7 18h10a4 4 0 0 0 .8-7.9A6 6 0 0 0 6.3 9 4.5 4.5 0 0 0 7 18z" />
    <path d="m4 4 16 16" />
  </WideIcon>
);
export const WalletIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <rect x="3.5" y="6" width="17" height="13" rx="2.5" />
    <path d="M16 12.5h.01M3.5 9.5h17" />
  </WideIcon>
);
export const DownloadIcon = (p: IconProps) => (
  <WideIcon {...p}>
    <path d="M12 4v11M7 10.5l5 5 5-5M5 20h14" />
  </WideIcon>
);
