// Line icons of the administration screens, drawn like the frame's (see core/ui/icons).
import { WIDE_ICON, defineIcon } from '../../core/ui/icons';

export const KeyIcon = defineIcon(
  'key',
  <>
    <circle cx="8" cy="15" r="4" />
    <path d="m11 12 8.5-8.5M16 7l2.5 2.5M14 9l2 2" />
  </>,
  WIDE_ICON,
);
export const SunIcon = defineIcon(
  'sun',
  <>
    <circle cx="12" cy="12" r="4" />
    <path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4" />
  </>,
  WIDE_ICON,
);
export const MoonIcon = defineIcon(
  'moon',
  <path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z" />,
  WIDE_ICON,
);
// A ring with teeth, so it never reads as the sun of the appearance row.
export const GearIcon = defineIcon(
  'gear',
  <>
    <circle cx="12" cy="12" r="2.6" />
    <circle cx="12" cy="12" r="6.6" />
    <path d="M12 2.6v2.8M12 18.6v2.8M2.6 12h2.8M18.6 12h2.8M5.4 5.4l2 2M16.6 16.6l2 2M5.4 18.6l2-2M16.6 7.4l2-2" />
  </>,
  WIDE_ICON,
);
export const LanguageIcon = defineIcon(
  'language',
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M3 12h18M12 3c2.5 2.6 3.8 5.6 3.8 9s-1.3 6.4-3.8 9c-2.5-2.6-3.8-5.6-3.8-9S9.5 5.6 12 3z" />
  </>,
  WIDE_ICON,
);
export const SignOutIcon = defineIcon(
  'sign-out',
  <path d="M14 4h4a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-4M10 16l-4-4 4-4M6 12h10" />,
  WIDE_ICON,
);
