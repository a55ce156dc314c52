// The shared screen components. Every screen builds from these.
import './ui.css';

export { Button, IconButton, CountBadge, Pill, LiveDot } from './basics';
export type { ButtonProps, ButtonVariant, ButtonSize, IconButtonProps, PillTone } from './basics';
export {
  Segmented,
  TabStrip,
  Field,
  TextInput,
  TextArea,
  Select,
  Switch,
  revealTab,
} from './forms';
export type { Option, Tab } from './forms';
export { Sheet, ConfirmDialog, Menu, MenuItem, MenuDivider, MenuHeading } from './overlays';
export type { MenuTriggerProps } from './overlays';
export { Page, PageHeader, Section, EmptyState } from './layout';
export { ToastView } from './Toast';
export { CloseIcon, CheckIcon, WarningIcon, ArrowUpRightIcon, InboxIcon } from './icons';
export { useUiText } from './text';
export {
  WindowedList,
  WindowedTableBody,
  useListWindow,
  rangeFor,
  rangeAround,
  mountedRows,
  WINDOW_MARGIN,
} from './windowed';
export type { ListRange } from './windowed';
