// Line icons of the chat screen: the app's shared icons, plus the few only this screen draws.
import {
  CheckIcon,
  CloseIcon,
  PhoneIcon,
  RoutineIcon,
  SearchIcon,
  TeamIcon,
  defineIcon,
  type IconComponent,
  type IconStyle,
} from '../../core/ui/icons';

export { CheckIcon as CheckMark, CloseIcon as CrossMark, TeamIcon as GroupIcon };

/** Chat icons sit beside body text, so they start a size smaller than the navigation ones. */
export const CHAT_ICON: IconStyle = { size: 16, strokeWidth: 1.8 };

export const WaitingMark = defineIcon(
  'waiting',
  <circle cx="12" cy="12" r="8" stroke-dasharray="3 3" />,
  CHAT_ICON,
);
export const InfoIcon = defineIcon(
  'info',
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 11v5M12 8v.01" />
  </>,
  CHAT_ICON,
);
// Points right (an item that opens); the shared chevron points down.
export const ChevronIcon = defineIcon('chevron-right', <path d="M9 6l6 6-6 6" />, CHAT_ICON);
export const BackIcon = defineIcon('chevron-left', <path d="M15 6l-6 6 6 6" />, CHAT_ICON);
export const PanelIcon = defineIcon(
  'panel',
  <>
    <rect x="3.5" y="4.5" width="17" height="15" rx="2" />
    <path d="M14.5 4.5v15" />
  </>,
  CHAT_ICON,
);
export const SendIcon = defineIcon('send', <path d="M12 19V5M6 11l6-6 6 6" />, CHAT_ICON);
export const MicIcon = defineIcon(
  'mic',
  <>
    <rect x="9" y="3.5" width="6" height="11" rx="3" />
    <path d="M5.5 11.5a6.5 6.5 0 0 0 13 0M12 18v2.5" />
  </>,
  CHAT_ICON,
);

const TOOL_ICONS: Record<string, IconComponent> = {
  terminal: defineIcon('tool-terminal', <path d="M5 7l4 5-4 5M11 17h8" />, CHAT_ICON),
  browser: defineIcon(
    'tool-browser',
    <>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M3.5 12h17M12 3.5c2.5 2.6 2.5 14.4 0 17M12 3.5c-2.5 2.6-2.5 14.4 0 17" />
    </>,
    CHAT_ICON,
  ),
  phone: PhoneIcon,
  file: defineIcon(
    'tool-file',
    <>
      <path d="M7 3.5h7l4 4v13H7z" />
      <path d="M14 3.5v4h4" />
    </>,
    CHAT_ICON,
  ),
  mail: defineIcon(
    'tool-mail',
    <>
      <rect x="3.5" y="5.5" width="17" height="13" rx="2" />
      <path d="M4 7l8 6 8-6" />
    </>,
    CHAT_ICON,
  ),
  search: SearchIcon,
  app: defineIcon(
    'tool-app',
    <>
      <rect x="4" y="4" width="7" height="7" rx="1.5" />
      <rect x="13" y="4" width="7" height="7" rx="1.5" />
      <rect x="4" y="13" width="7" height="7" rx="1.5" />
      <rect x="13" y="13" width="7" height="7" rx="1.5" />
    </>,
    CHAT_ICON,
  ),
  memory: defineIcon(
    'tool-memory',
    <path d="M12 4a5 5 0 0 0-5 5c0 2 1 3 2 4v3h6v-3c1-1 2-2 2-4a5 5 0 0 0-5-5zM10 19h4" />,
    CHAT_ICON,
  ),
  helper: defineIcon(
    'tool-helper',
    <>
      <circle cx="12" cy="8" r="3.5" />
      <path d="M5 20c.8-3.8 3.6-5.5 7-5.5s6.2 1.7 7 5.5" />
    </>,
    CHAT_ICON,
  ),
  clock: RoutineIcon,
};

/** The icon of a step's tool or an approval's action; nothing for an unknown one. */
export function ToolIcon({ tool, size = 15 }: { tool?: string; size?: number }) {
  const Drawn = tool && Object.hasOwn(TOOL_ICONS, tool) ? TOOL_ICONS[tool] : null;
  if (!Drawn) return null;
  return <Drawn size={size} />;
}

/** Approval actions drawn with the nearest tool icon. */
export function actionTool(action: string): string {
  if (action === 'call') return 'phone';
  if (action === 'command') return 'terminal';
  if (action === 'hub') return 'app';
  if (action === 'write') return 'file';
  if (action === 'memory') return 'memory';
  return 'helper';
}
