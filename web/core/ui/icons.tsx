// The app's line icons, drawn in the current text colour; decorative unless labelled by their
// parent. Every icon is defined once with defineIcon: its paths live in the document's symbol
// sheet, and each picture of it is a small <svg> that points there.
import type { JSX } from 'preact';
import { defineSymbol, symbolHref } from './symbols';

export type IconProps = { size?: number } & JSX.SVGAttributes<SVGSVGElement>;

/** How an icon is drawn where it is used: its default size and its line width. */
export interface IconStyle {
  size: number;
  strokeWidth: number;
}

/** Icons inside controls and short texts. */
export const LINE_ICON: IconStyle = { size: 16, strokeWidth: 2 };
/** Navigation and workspace icons sit beside larger text, so they start a size up with a lighter line. */
export const WIDE_ICON: IconStyle = { size: 18, strokeWidth: 1.8 };

/** An icon component; `symbol` names its drawing in the sheet. */
export type IconComponent = ((props: IconProps) => JSX.Element) & { readonly symbol: string };

function drawnIcon(symbol: string, style: IconStyle): IconComponent {
  const Drawn = ({ size = style.size, ...rest }: IconProps) => (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width={style.strokeWidth}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      <use href={symbolHref(symbol)} />
    </svg>
  );
  return Object.assign(Drawn, { symbol });
}

/**
 * An icon named `name` whose `drawing` (paths in a 24 by 24 box, no colours or line widths)
 * is placed once in the symbol sheet, drawn in `style`.
 */
export function defineIcon(
  name: string,
  drawing: JSX.Element,
  style: IconStyle = LINE_ICON,
): IconComponent {
  return drawnIcon(defineSymbol(`mi-${name}`, '0 0 24 24', drawing), style);
}

/** The drawing of `icon` in another style, sharing its symbol. */
export function restyleIcon(icon: IconComponent, style: IconStyle): IconComponent {
  return drawnIcon(icon.symbol, style);
}

export const CloseIcon = defineIcon('close', <path d="M6 6l12 12M18 6L6 18" />);
export const CheckIcon = defineIcon('check', <path d="M5 12.5l4.5 4.5L19 7.5" />);
export const WarningIcon = defineIcon(
  'warning',
  <>
    <path d="M12 3.5L2.5 20h19L12 3.5z" />
    <path d="M12 10v4.5M12 17.5v.01" />
  </>,
);
export const ArrowUpRightIcon = defineIcon('arrow-up-right', <path d="M7 17L17 7M9 7h8v8" />);

export const SearchIcon = defineIcon(
  'search',
  <>
    <circle cx="11" cy="11" r="6.5" />
    <path d="m20 20-4.2-4.2" />
  </>,
  WIDE_ICON,
);
export const InboxIcon = defineIcon(
  'inbox',
  <>
    <path d="M4 13h4l1.5 3h5L16 13h4" />
    <path d="M5.5 5h13L20 13v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1v-5z" />
  </>,
  WIDE_ICON,
);
export const HomeIcon = defineIcon(
  'home',
  <>
    <path d="M4 11 12 4l8 7" />
    <path d="M6 9.5V20h12V9.5" />
  </>,
  WIDE_ICON,
);
export const PhoneIcon = defineIcon(
  'phone',
  <path d="M5 4h3.5l1.6 4.2-2.2 1.4a11 11 0 0 0 6.5 6.5l1.4-2.2L20 15.5V19a1 1 0 0 1-1 1A16 16 0 0 1 4 5a1 1 0 0 1 1-1z" />,
  WIDE_ICON,
);
export const BotsIcon = defineIcon(
  'bots',
  <>
    <rect x="4" y="6" width="16" height="13" rx="5" />
    <path d="M9.5 12v1.5M14.5 12v1.5M12 3v3" />
  </>,
  WIDE_ICON,
);
export const RoutineIcon = defineIcon(
  'routine',
  <>
    <circle cx="12" cy="12" r="8" />
    <path d="M12 7.5V12l3 2" />
  </>,
  WIDE_ICON,
);
export const ComputerIcon = defineIcon(
  'computer',
  <>
    <rect x="3.5" y="4.5" width="17" height="11.5" rx="2" />
    <path d="M8.5 20h7M12 16v4" />
  </>,
  WIDE_ICON,
);
export const PlugIcon = defineIcon(
  'plug',
  <>
    <path d="M9 3v5M15 3v5M6.5 8h11v3a5.5 5.5 0 0 1-11 0z" />
    <path d="M12 16.5V21" />
  </>,
  WIDE_ICON,
);
export const LockIcon = defineIcon(
  'lock',
  <>
    <rect x="5" y="10.5" width="14" height="9.5" rx="2" />
    <path d="M8.5 10.5V8a3.5 3.5 0 0 1 7 0v2.5" />
  </>,
  WIDE_ICON,
);
export const TeamIcon = defineIcon(
  'team',
  <>
    <circle cx="9" cy="9" r="3.2" />
    <path d="M3.5 19a5.5 5.5 0 0 1 11 0" />
    <circle cx="17" cy="10" r="2.5" />
    <path d="M16 14.6a4.5 4.5 0 0 1 5 4.4" />
  </>,
  WIDE_ICON,
);
export const GroupIcon = defineIcon(
  'group',
  <>
    <path d="M8 10h.01M12 10h.01M16 10h.01" />
    <path d="M5 4.5h14a1.5 1.5 0 0 1 1.5 1.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-4.5 3.5V16.5H5A1.5 1.5 0 0 1 3.5 15V6A1.5 1.5 0 0 1 5 4.5z" />
  </>,
  WIDE_ICON,
);
export const ChatsIcon = defineIcon(
  'chats',
  <path d="M5 5h14a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1h-8l-5 4v-4H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z" />,
  WIDE_ICON,
);
export const MoreIcon = defineIcon(
  'more',
  <>
    <circle cx="5.5" cy="12" r="1" />
    <circle cx="12" cy="12" r="1" />
    <circle cx="18.5" cy="12" r="1" />
  </>,
  WIDE_ICON,
);
export const PlusIcon = defineIcon('plus', <path d="M12 5v14M5 12h14" />, WIDE_ICON);
export const ChevronIcon = defineIcon('chevron-down', <path d="m8 10 4 4 4-4" />, WIDE_ICON);
export const ArrowIcon = defineIcon('arrow-right', <path d="M5 12h14M13 6l6 6-6 6" />, WIDE_ICON);
export const BoltIcon = defineIcon('bolt', <path d="M13 3 5 13.5h6L10 21l8-10.5h-6z" />, WIDE_ICON);
export const CheckCircleIcon = defineIcon(
  'check-circle',
  <>
    <circle cx="12" cy="12" r="8.5" />
    <path d="m8.5 12.2 2.4 2.4 4.8-5" />
  </>,
  WIDE_ICON,
);
export const CloudOffIcon = defineIcon(
  'cloud-off',
  <>
    <path d="M7 18h10a4 4 0 0 0 .8-7.9A6 6 0 0 0 6.3 9 4.5 4.5 0 0 0 7 18z" />
    <path d="m4 4 16 16" />
  </>,
  WIDE_ICON,
);
export const WalletIcon = defineIcon(
  'wallet',
  <>
    <rect x="3.5" y="6" width="17" height="13" rx="2.5" />
    <path d="M16 12.5h.01M3.5 9.5h17" />
  </>,
  WIDE_ICON,
);
export const DownloadIcon = defineIcon(
  'download',
  <path d="M12 4v11M7 10.5l5 5 5-5M5 20h14" />,
  WIDE_ICON,
);
