// One hidden sheet of drawings per document. Each drawing is placed in it once, the first time
// something shows it, and every picture of it is a small <use href="#id"> pointing there, so a
// sidebar of a thousand rows holds each icon's paths once instead of a thousand times. The
// sheet places itself, so a screen rendered without the app frame (sign-in, a component in a
// unit test) draws the same as inside it.
import { render, type JSX } from 'preact';

const SVG_NS = 'http://www.w3.org/2000/svg';

/** The id of the hidden <svg> that holds the placed drawings. */
export const SYMBOL_SHEET_ID = 'm-symbols';

interface Drawing {
  viewBox: string;
  content: JSX.Element;
}

const drawings = new Map<string, Drawing>();
const placed = new Set<string>();
let sheet: SVGSVGElement | null = null;

/**
 * Registers the drawing `content` (geometry only: colours and line widths come from where it
 * is used) under `id` in a `viewBox` box, and returns the id. Ids name one drawing each.
 */
export function defineSymbol(id: string, viewBox: string, content: JSX.Element): string {
  if (drawings.has(id)) throw new Error(`The drawing "${id}" is defined twice.`);
  drawings.set(id, { viewBox, content });
  return id;
}

function openSheet(): SVGSVGElement {
  if (sheet?.isConnected) return sheet;
  // A sheet left by an earlier copy of this module (or lost with a cleared body) starts over.
  document.getElementById(SYMBOL_SHEET_ID)?.remove();
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.id = SYMBOL_SHEET_ID;
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  // Out of the flow and of no size; not display:none, which some engines let hide the symbols.
  Object.assign(svg.style, {
    position: 'absolute',
    width: '0',
    height: '0',
    overflow: 'hidden',
  });
  (document.body ?? document.documentElement).prepend(svg);
  placed.clear();
  sheet = svg;
  return svg;
}

function place(id: string): void {
  const drawing = drawings.get(id);
  if (!drawing) throw new Error(`No drawing is defined as "${id}".`);
  const symbol = document.createElementNS(SVG_NS, 'symbol');
  symbol.id = id;
  symbol.setAttribute('viewBox', drawing.viewBox);
  render(drawing.content, symbol);
  openSheet().appendChild(symbol);
  placed.add(id);
}

/**
 * The reference to the drawing `id` for a <use href>, placing the drawing in the document's
 * sheet first when it is not there yet. Without a document it only names the reference.
 */
export function symbolHref(id: string): string {
  if (typeof document !== 'undefined' && !(placed.has(id) && sheet?.isConnected)) {
    openSheet();
    if (!placed.has(id)) place(id);
  }
  return `#${id}`;
}

/**
 * Places every drawing defined so far that is not in the sheet yet. The start sequence calls it
 * while the workspace's answer is on its way, so the first frame that shows the workspace does
 * not parse the drawings' paths.
 */
export function placeDefinedSymbols(): void {
  if (typeof document === 'undefined') return;
  openSheet();
  for (const id of drawings.keys()) if (!placed.has(id)) place(id);
}
