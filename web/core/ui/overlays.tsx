// Layers above the page: the side sheet, the confirm dialog and the pop-up menu.
import type { ComponentChildren } from 'preact';
import { createContext } from 'preact';
import { useContext, useEffect, useId, useRef, useState } from 'preact/hooks';
import { Portal } from './portal';
import { Button, IconButton, classes } from './basics';
import { focusableIn, useFocusTrap } from './focus';
import { CheckIcon, CloseIcon } from './icons';
import { uiTexts } from './lang';
import { useUiText } from './text';

const TEXT_INPUT = /^(text|search|email|url|tel|password|number)$/;

/** The first text input, text area, select or button in the sheet that is not a close control. */
function firstEntryControl(root: HTMLElement): HTMLElement {
  const first = focusableIn(root).find((el) => {
    if (el.hasAttribute('data-close')) return false;
    if (el instanceof HTMLInputElement) return TEXT_INPUT.test(el.type || 'text');
    return (
      el instanceof HTMLTextAreaElement ||
      el instanceof HTMLSelectElement ||
      el instanceof HTMLButtonElement
    );
  });
  return first ?? root;
}

/** The dimmed page behind an overlay: a click on it closes the overlay. */
function Backdrop({ onClose }: { onClose: () => void }) {
  const t = useUiText();
  return (
    <button
      type="button"
      class="m-backdrop"
      aria-label={t(uiTexts.close)}
      tabIndex={-1}
      data-close
      onClick={onClose}
    />
  );
}

export function Sheet(props: {
  open: boolean;
  title: ComponentChildren;
  children: ComponentChildren;
  footer?: ComponentChildren;
  width?: number;
  onClose: () => void;
}) {
  const { open, title, children, footer, width = 460, onClose } = props;
  const t = useUiText();
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(open, panel, firstEntryControl, onClose);
  if (!open) return null;
  return (
    <Portal>
      <div class="m-layer">
        <Backdrop onClose={onClose} />
        <div
          ref={panel}
          class="m-sheet"
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
          tabIndex={-1}
          style={{ width: `min(${width}px, 100vw)` }}
        >
          <div class="m-sheet__head">
            <h2 class="m-sheet__title" id={titleId}>
              {title}
            </h2>
            <IconButton label={t(uiTexts.close)} data-close onClick={onClose}>
              <CloseIcon />
            </IconButton>
          </div>
          <div class="m-sheet__body">{children}</div>
          {footer ? <div class="m-sheet__foot">{footer}</div> : null}
        </div>
      </div>
    </Portal>
  );
}

export function ConfirmDialog(props: {
  open: boolean;
  title: ComponentChildren;
  body?: ComponentChildren;
  confirmLabel: ComponentChildren;
  destructive?: boolean;
  onConfirm: () => void;
  onClose: () => void;
}) {
  const { open, title, body, confirmLabel, destructive = true, onConfirm, onClose } = props;
  const t = useUiText();
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const bodyId = useId();
  useFocusTrap(open, box, (root) => root, onClose);
  if (!open) return null;
  const confirm = () => {
    // Close first: the action may take long, and the dialog must not wait for it.
    onClose();
    onConfirm();
  };
  return (
    <Portal>
      <div class="m-layer m-layer--center">
        <Backdrop onClose={onClose} />
        <div
          ref={box}
          class="m-dialog"
          role="alertdialog"
          aria-modal="true"
          aria-labelledby={titleId}
          aria-describedby={body ? bodyId : undefined}
          tabIndex={-1}
        >
          <h2 class="m-dialog__title" id={titleId}>
            {title}
          </h2>
          {body ? (
            <div class="m-dialog__body" id={bodyId}>
              {body}
            </div>
          ) : null}
          <div class="m-dialog__actions">
            <Button variant="ghost" onClick={onClose}>
              {t(uiTexts.cancel)}
            </Button>
            <Button variant={destructive ? 'danger' : 'primary'} onClick={confirm}>
              {confirmLabel}
            </Button>
          </div>
        </div>
      </div>
    </Portal>
  );
}

export interface MenuTriggerProps {
  open: boolean;
  toggle: () => void;
  /** Spread onto the trigger button for screen readers. */
  buttonProps: { 'aria-haspopup': 'menu'; 'aria-expanded': boolean; 'aria-controls': string };
}

function focusTrigger(menu: HTMLElement | null): void {
  menu?.querySelector<HTMLElement>('[aria-haspopup="menu"]')?.focus();
}

/** What an item calls when chosen: closes the menu it sits in. */
const MenuChosen = createContext<() => void>(() => undefined);

export function Menu(props: {
  trigger: (trigger: MenuTriggerProps) => ComponentChildren;
  children: ComponentChildren;
  align?: 'start' | 'end';
  side?: 'bottom' | 'top';
  label?: string;
}) {
  const { trigger, children, align = 'start', side = 'bottom', label } = props;
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const id = useId();

  // Focus goes back to the trigger before the item's action runs, so an action that opens a
  // dialog or sheet takes focus from there and gives it back there when it closes.
  const closeToTrigger = () => {
    setOpen(false);
    focusTrigger(root.current);
  };

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      setOpen(false);
      focusTrigger(root.current);
    };
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('keydown', onKey, true);
    list.current?.querySelector<HTMLElement>('[role^="menuitem"]')?.focus();
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }, [open]);

  const onListKey = (event: KeyboardEvent) => {
    const step = event.key === 'ArrowDown' ? 1 : event.key === 'ArrowUp' ? -1 : 0;
    if (!step || !list.current) return;
    event.preventDefault();
    const items = Array.from(list.current.querySelectorAll<HTMLElement>('[role^="menuitem"]'));
    const index = items.indexOf(document.activeElement as HTMLElement);
    items[(index + step + items.length) % items.length]?.focus();
  };

  return (
    <div class="m-menu" ref={root}>
      {trigger({
        open,
        toggle: () => setOpen((value) => !value),
        buttonProps: { 'aria-haspopup': 'menu', 'aria-expanded': open, 'aria-controls': id },
      })}
      {open ? (
        <div
          ref={list}
          id={id}
          role="menu"
          aria-label={label}
          class={`m-menu__list m-menu__list--${align} m-menu__list--${side}`}
          onKeyDown={onListKey}
        >
          <MenuChosen.Provider value={closeToTrigger}>{children}</MenuChosen.Provider>
        </div>
      ) : null}
    </div>
  );
}

/** A menu entry: choosing it closes the menu, then runs `onSelect`. */
export function MenuItem(props: {
  children: ComponentChildren;
  onSelect: () => void;
  danger?: boolean;
  checked?: boolean;
  disabled?: boolean;
}) {
  const { children, onSelect, danger, checked, disabled } = props;
  const chosen = useContext(MenuChosen);
  const checkable = checked !== undefined;
  return (
    <button
      type="button"
      role={checkable ? 'menuitemcheckbox' : 'menuitem'}
      aria-checked={checkable ? checked : undefined}
      tabIndex={-1}
      disabled={disabled}
      class={classes('m-menu__item', danger && 'm-menu__item--danger')}
      onClick={() => {
        chosen();
        onSelect();
      }}
    >
      <span class="m-menu__label">{children}</span>
      {checked ? <CheckIcon size={14} /> : null}
    </button>
  );
}

export function MenuDivider() {
  return <div class="m-menu__divider" role="separator" />;
}

export function MenuHeading({ children }: { children: ComponentChildren }) {
  return (
    <div class="m-menu__heading" role="presentation">
      {children}
    </div>
  );
}
