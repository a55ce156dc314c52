// Line icons only the computer screens use.
import { ArrowIcon, LINE_ICON, defineIcon, restyleIcon, type IconProps } from '../../core/ui/icons';

export const TerminalIcon = defineIcon(
  'terminal',
  <>
    <path d="m5 7 5 5-5 5" />
    <path d="M12 18h7" />
  </>,
);

export const GlobeIcon = defineIcon(
  'globe',
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18" />
  </>,
);

export const EraseIcon = defineIcon(
  'erase',
  <path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3" />,
);

export const BackArrowIcon = defineIcon('arrow-left', <path d="M19 12H5M11 6l-6 6 6 6" />);

export const UpIcon = defineIcon('arrow-up', <path d="M12 19V5M6 11l6-6 6 6" />);

export const DownIcon = defineIcon('arrow-down', <path d="M12 5v14M6 13l6 6 6-6" />);

export const GoIcon = restyleIcon(ArrowIcon, LINE_ICON);

const EyeOpenIcon = defineIcon(
  'eye',
  <>
    <path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12Z" />
    <circle cx="12" cy="12" r="3" />
  </>,
);
const EyeOffIcon = defineIcon(
  'eye-off',
  <>
    <path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12Z" />
    <circle cx="12" cy="12" r="3" />
    <path d="M4 4l16 16" />
  </>,
);

export const EyeIcon = ({ off, ...p }: IconProps & { off?: boolean }) =>
  off ? <EyeOffIcon {...p} /> : <EyeOpenIcon {...p} />;

export const Spinner = ({ label }: { label?: string }) =>
  label ? (
    <span class="m-spinner" role="status" aria-label={label} />
  ) : (
    <span class="m-spinner" aria-hidden="true" />
  );
