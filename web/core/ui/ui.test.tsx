import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button, ConfirmDialog, Menu, MenuItem, Sheet, TabStrip, TextInput } from './index';

afterEach(cleanup);

function SheetHarness() {
  const [open, setOpen] = useState(false);
  return (
    <div>
      <Button onClick={() => setOpen(true)}>Öffnen</Button>
      <Sheet
        open={open}
        title="Neuer Bot"
        onClose={() => setOpen(false)}
        footer={<Button>Speichern</Button>}
      >
        <TextInput aria-label="Name" />
        <Button>Mitte</Button>
      </Sheet>
    </div>
  );
}

const tab = (shift = false) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Tab', shiftKey: shift });

describe('Sheet', () => {
  it('focuses its first input, keeps Tab inside and returns focus on Escape', async () => {
    render(<SheetHarness />);
    const opener = screen.getByText('Öffnen');
    opener.focus();
    fireEvent.click(opener);
    const name = screen.getByLabelText('Name');
    expect(document.activeElement).toBe(name);
    // Last focusable is the footer button; Tab from there wraps to the first (the close button).
    screen.getByText('Speichern').focus();
    tab();
    expect(document.activeElement).toBe(
      screen
        .getAllByLabelText('Schließen')
        .find((e) => e.tagName === 'BUTTON' && e.classList.contains('m-icon-btn')),
    );
    tab(true);
    expect(document.activeElement).toBe(screen.getByText('Speichern'));
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('focuses the first control in order, skipping the close button and checkboxes', () => {
    render(
      <Sheet open title="Filter" onClose={() => {}}>
        <input type="checkbox" aria-label="Alle" />
        <Button>Vorher</Button>
        <TextInput aria-label="Suche" />
      </Sheet>,
    );
    expect(document.activeElement).toBe(screen.getByText('Vorher'));
  });

  it('closes on the backdrop and on its close button', () => {
    render(<SheetHarness />);
    fireEvent.click(screen.getByText('Öffnen'));
    const backdrop = document.querySelector('.m-backdrop') as HTMLElement;
    fireEvent.click(backdrop);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByText('Öffnen'));
    fireEvent.click(document.querySelector('.m-sheet .m-icon-btn') as HTMLElement);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('ConfirmDialog', () => {
  it('closes before its action runs and takes the focus itself', () => {
    const order: string[] = [];
    function Harness() {
      const [open, setOpen] = useState(true);
      return (
        <ConfirmDialog
          open={open}
          title="Bot löschen?"
          body="Das lässt sich nicht rückgängig machen."
          confirmLabel="Löschen"
          onClose={() => {
            order.push('close');
            setOpen(false);
          }}
          onConfirm={() => order.push('confirm')}
        />
      );
    }
    render(<Harness />);
    const dialog = screen.getByRole('alertdialog');
    expect(document.activeElement).toBe(dialog);
    expect(screen.getByText('Löschen').className).toContain('m-btn--danger');
    fireEvent.click(screen.getByText('Löschen'));
    expect(order).toEqual(['close', 'confirm']);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('uses the primary style when not destructive and cancels without the action', () => {
    const confirm = vi.fn();
    const close = vi.fn();
    render(
      <ConfirmDialog
        open
        title="Senden?"
        confirmLabel="Senden"
        destructive={false}
        onConfirm={confirm}
        onClose={close}
      />,
    );
    expect(screen.getByText('Senden').className).toContain('m-btn--primary');
    fireEvent.click(screen.getByText('Abbrechen'));
    expect(close).toHaveBeenCalledTimes(1);
    expect(confirm).not.toHaveBeenCalled();
  });
});

describe('Menu', () => {
  function MenuHarness({ onPick }: { onPick: () => void }) {
    return (
      <div>
        <p>draußen</p>
        <Menu
          label="Aktionen"
          trigger={({ toggle, buttonProps }) => (
            <button type="button" onClick={toggle} {...buttonProps}>
              Menü
            </button>
          )}
        >
          <MenuItem checked onSelect={onPick}>
            Hell
          </MenuItem>
        </Menu>
      </div>
    );
  }

  it('closes on Escape and on a press outside, but not on a press inside', () => {
    const pick = vi.fn();
    render(<MenuHarness onPick={pick} />);
    const trigger = screen.getByText('Menü');
    fireEvent.click(trigger);
    expect(trigger.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByRole('menuitemcheckbox').getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(trigger);

    fireEvent.click(trigger);
    fireEvent.mouseDown(screen.getByRole('menuitemcheckbox'));
    expect(screen.queryByRole('menu')).not.toBeNull();
    fireEvent.mouseDown(screen.getByText('draußen'));
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(trigger);
    fireEvent.click(screen.getByRole('menuitemcheckbox'));
    expect(pick).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('choosing an item closes the menu and returns focus to the trigger, also past a dialog the item opens', () => {
    function DialogHarness() {
      const [asking, setAsking] = useState(false);
      return (
        <div>
          <Menu
            label="Aktionen"
            trigger={({ toggle, buttonProps }) => (
              <button type="button" onClick={toggle} {...buttonProps}>
                Mehr
              </button>
            )}
          >
            <MenuItem onSelect={() => {}}>Anheften</MenuItem>
            <MenuItem danger onSelect={() => setAsking(true)}>
              Löschen
            </MenuItem>
          </Menu>
          <ConfirmDialog
            open={asking}
            title="Wirklich löschen?"
            confirmLabel="Löschen"
            onConfirm={() => {}}
            onClose={() => setAsking(false)}
          />
        </div>
      );
    }
    render(<DialogHarness />);
    const trigger = screen.getByText('Mehr');
    fireEvent.click(trigger);
    const first = screen.getByRole('menuitem', { name: 'Anheften' });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(first);
    fireEvent.click(first);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(trigger);

    fireEvent.click(trigger);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Löschen' }));
    expect(screen.queryByRole('menu')).toBeNull();
    const dialog = screen.getByRole('alertdialog');
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Abbrechen' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(document.activeElement).toBe(trigger);
  });
});

describe('TabStrip', () => {
  it('scrolls the selected tab into view with 24 pixels to spare when the value changes', () => {
    const tabs = Array.from({ length: 8 }, (_, i) => ({ value: `t${i}`, label: `Tab ${i}` }));
    function Harness({ value }: { value: string }) {
      return <TabStrip value={value} tabs={tabs} label="Bereiche" onChange={() => {}} />;
    }
    // happy-dom does no layout: give each tab a place 100 px wide in a 250 px strip.
    const proto = HTMLElement.prototype;
    const spies = [
      vi.spyOn(proto, 'offsetLeft', 'get').mockImplementation(function (this: HTMLElement) {
        return Number(this.textContent?.replace(/\D/g, '') || 0) * 100;
      }),
      vi.spyOn(proto, 'offsetWidth', 'get').mockReturnValue(100),
      vi.spyOn(proto, 'clientWidth', 'get').mockReturnValue(250),
    ];
    const { rerender } = render(<Harness value="t0" />);
    const strip = screen.getByRole('tablist');
    expect(strip.scrollLeft).toBe(0);
    rerender(<Harness value="t5" />);
    // Tab 5 spans 500..600; its end plus 24 must be visible: 624 - 250.
    expect(strip.scrollLeft).toBe(374);
    rerender(<Harness value="t2" />);
    expect(strip.scrollLeft).toBe(176);
    spies.forEach((s) => s.mockRestore());
    expect(screen.getByText('Tab 2').getAttribute('aria-selected')).toBe('true');
  });
});
