import { cleanup, render } from '@testing-library/preact';
import type { ComponentType } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { BOT_SHAPES, BotAvatar } from './core/avatars';
import * as adminIcons from './screens/admin/icons';
import * as callIcons from './screens/conversations/call-icons';
import * as chatIcons from './screens/conversations/icons';
import * as computerIcons from './screens/computers/icons';
import * as coreIcons from './core/ui/icons';
import { defineSymbol, placeDefinedSymbols, SYMBOL_SHEET_ID } from './core/ui/symbols';

afterEach(cleanup);

type Drawn = ComponentType<{ size?: number }> & { symbol?: string };

// Every defined icon the icon files export (their other exports are helpers and styles).
const ICONS: [string, Drawn][] = [coreIcons, chatIcons, callIcons, computerIcons, adminIcons]
  .flatMap((module) => Object.entries(module))
  .filter(([, value]) => typeof value === 'function' && 'symbol' in value)
  .map(([name, value]) => [name, value as Drawn]);

function sheetSymbols(): string[] {
  const sheets = document.querySelectorAll(`#${SYMBOL_SHEET_ID}`);
  expect(sheets).toHaveLength(1);
  return Array.from(sheets[0].children).map((symbol) => {
    expect(symbol.tagName.toLowerCase()).toBe('symbol');
    return symbol.id;
  });
}

/** Each <use> under `root` points at a symbol of the sheet that holds a drawing. */
function expectUsesResolve(root: Element): number {
  const uses = Array.from(root.querySelectorAll('use'));
  for (const use of uses) {
    const href = use.getAttribute('href') ?? '';
    expect(href).toMatch(/^#/);
    const target = document.getElementById(href.slice(1));
    expect(target?.parentElement?.id, href).toBe(SYMBOL_SHEET_ID);
    expect(target?.querySelector('path, circle, rect, ellipse'), href).not.toBeNull();
  }
  return uses.length;
}

describe('the symbol sheet', () => {
  it('holds each drawing once however often it is shown, and every use finds its drawing', () => {
    expect(ICONS.length).toBeGreaterThan(40);
    const { container } = render(
      <div>
        {[1, 2].map(() => (
          <>
            {ICONS.map(([, Icon]) => (
              <Icon />
            ))}
            {BOT_SHAPES.map((shape) => (
              <BotAvatar bot={{ name: shape, shape, color: '#6f95ff' }} />
            ))}
            <chatIcons.ToolIcon tool="terminal" />
            <computerIcons.EyeIcon off />
          </>
        ))}
      </div>,
    );
    const ids = sheetSymbols();
    expect(new Set(ids).size).toBe(ids.length);
    // Two pictures of every icon and shape, none of them drawing its own paths.
    expect(expectUsesResolve(container)).toBe(2 * (ICONS.length + BOT_SHAPES.length + 2));
    expect(container.querySelectorAll('path, circle, rect')).toHaveLength(0);
    // Only what was shown is placed: the tool icon for a browser never was.
    expect(ids).not.toContain('mi-tool-browser');
  });

  it('places every drawing ahead when asked, and a later picture adds none', () => {
    document.body.innerHTML = '';
    placeDefinedSymbols();
    const ahead = sheetSymbols();
    expect(ahead).toContain('mi-tool-browser');
    expect(ahead).toContain('mb-cloud');
    expect(new Set(ahead).size).toBe(ahead.length);
    const { container } = render(<chatIcons.SendIcon />);
    expectUsesResolve(container);
    expect(sheetSymbols()).toEqual(ahead);
  });

  it('an icon rendered alone places its drawing, also after the page was cleared', () => {
    const { container } = render(<coreIcons.CloseIcon />);
    expectUsesResolve(container);
    cleanup();
    document.body.innerHTML = '';
    const again = render(<chatIcons.SendIcon />);
    expect(sheetSymbols()).toEqual(['mi-send']);
    expectUsesResolve(again.container);
  });

  it('draws in the current colour, decorative, in its style unless the caller sizes or labels it', () => {
    const { container } = render(
      <p>
        <coreIcons.CloseIcon />
        <coreIcons.SearchIcon />
        <chatIcons.InfoIcon size={12} />
        <coreIcons.WarningIcon aria-hidden={false} role="img" aria-label="Achtung" />
      </p>,
    );
    const svgs = Array.from(container.querySelectorAll('svg'));
    const look = svgs.map((svg) => [
      svg.getAttribute('width'),
      svg.getAttribute('stroke-width'),
      svg.getAttribute('stroke'),
      svg.getAttribute('fill'),
      svg.getAttribute('aria-hidden'),
      svg.getAttribute('focusable'),
    ]);
    expect(look).toEqual([
      ['16', '2', 'currentColor', 'none', 'true', 'false'],
      ['18', '1.8', 'currentColor', 'none', 'true', 'false'],
      ['12', '1.8', 'currentColor', 'none', 'true', 'false'],
      ['16', '2', 'currentColor', 'none', 'false', 'false'],
    ]);
    expect(svgs[3].getAttribute('aria-label')).toBe('Achtung');
  });

  it('a bot shape takes the bot colour; an unknown shape is the square', () => {
    const { container } = render(
      <>
        <BotAvatar bot={{ name: 'Ida', shape: 'star', color: '#b394ff' }} />
        <BotAvatar bot={{ name: 'Neu', shape: 'hexagon', color: '#3fcf8a' }} />
      </>,
    );
    const uses = Array.from(container.querySelectorAll('use'));
    expect(uses.map((use) => [use.getAttribute('href'), use.getAttribute('fill')])).toEqual([
      ['#mb-star', '#b394ff'],
      ['#mb-square', '#3fcf8a'],
    ]);
    expectUsesResolve(container);
  });

  it('refuses a second drawing under a name already taken', () => {
    expect(() => defineSymbol('mi-close', '0 0 24 24', <path d="M0 0" />)).toThrow(/twice/);
  });
});
