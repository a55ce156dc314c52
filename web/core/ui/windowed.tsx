// A long list that mounts only the rows near what its scroll area shows. Rows are taken to have
// one pitch (height plus gap), so positions are arithmetic and the first frame needs no layout
// read: it renders as many rows as a window's height holds at the pitch the caller expects, and
// the real range follows once the browser has laid the list out (a resize observer's report) and
// on every scroll. Rows whose height differs a little from the expected one are measured then:
// the pitch becomes the mounted rows' average, so the spaces left for the others stay close.
// The first and the last row stay mounted, so Tab and Shift+Tab enter the list at its real
// ends; focus moving onto a row brings its neighbours in before the next key press, and a jump
// to a far row mounts the rows there, not the ones on the way. The row the person last touched
// or focused stays mounted wherever the list scrolls, so a menu or dialog it opened is never
// torn down under them. Each row says its place in the whole list (aria-setsize,
// aria-posinset), so a screen reader hears the real length.
import type { ComponentChildren, JSX, Ref } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

export interface ListRange {
  /** First mounted row of the middle run. */
  readonly start: number;
  /** One past the last mounted row of the middle run. */
  readonly end: number;
}

/** Rows mounted beyond each edge of the visible part. */
export const WINDOW_MARGIN = 12;
// Before the first layout nothing says how tall the scroll area is; a window's height is its
// upper bound.
const FALLBACK_VIEW_PX = 900;
// A measured pitch this close to the current one changes nothing (sub-pixel rounding).
const PITCH_SLACK_PX = 0.5;

/** The rows `[start, end)` that cover `top`…`top + height` of a list, plus `margin` each side. */
export function rangeFor(
  count: number,
  pitch: number,
  top: number,
  height: number,
  margin: number = WINDOW_MARGIN,
): ListRange {
  const first = Math.floor(Math.max(0, top) / pitch);
  const last = Math.ceil(Math.max(0, top + height) / pitch);
  return {
    start: Math.max(0, Math.min(count, first - margin)),
    end: Math.max(0, Math.min(count, last + margin)),
  };
}

/** Grows `range` so that row `index` has `margin` rows mounted on either side. */
export function rangeAround(
  range: ListRange,
  count: number,
  index: number,
  margin: number = WINDOW_MARGIN,
): ListRange {
  return {
    start: Math.max(0, Math.min(range.start, index - margin)),
    end: Math.min(count, Math.max(range.end, index + margin + 1)),
  };
}

/**
 * The range once row `index` has taken the focus. Near the mounted rows it grows, so the row's
 * neighbours are there for the next key press. A jump further away (Home, End, a page, a typed
 * letter, Shift+Tab from below the list) moves it to the row's own window instead: growing would
 * mount every row in between, and the scroll that brings the row into view measures the real
 * range anyway.
 */
export function rangeOnFocus(
  range: ListRange,
  count: number,
  index: number,
  margin: number = WINDOW_MARGIN,
): ListRange {
  const near = index >= range.start - margin && index < range.end + margin;
  return rangeAround(near ? range : { start: index, end: index + 1 }, count, index, margin);
}

/**
 * The rows to mount, in order: the first, the run `range`, the held row and the last, each
 * with the rest of its line when rows sit `columns` to a line. Gaps between neighbours are the
 * rows left out, whole lines.
 */
export function mountedRows(
  count: number,
  range: ListRange,
  held: number | null,
  columns: number = 1,
): number[] {
  if (count <= 0) return [];
  const lineStart = (i: number) => i - (i % columns);
  const lineEnd = (i: number) => Math.min(count, lineStart(i) + columns);
  const runs: [number, number][] = [
    [0, lineEnd(0)],
    [lineStart(range.start), range.end > range.start ? lineEnd(range.end - 1) : range.start],
    [lineStart(count - 1), count],
  ];
  if (held !== null && held >= 0 && held < count) runs.push([lineStart(held), lineEnd(held)]);
  runs.sort((a, b) => a[0] - b[0]);
  const rows: number[] = [];
  for (const [from, to] of runs)
    for (let i = Math.max(from, rows.length ? rows[rows.length - 1] + 1 : 0); i < to; i++)
      rows.push(i);
  return rows;
}

/** The nearest ancestor that scrolls the list, marked by `data-scroll-area`. */
function scrollAreaOf(el: HTMLElement): HTMLElement | null {
  return el.parentElement?.closest<HTMLElement>('[data-scroll-area]') ?? null;
}

/** Cards laid out `columns` to a line: how many lines, and the cards of a range of lines. */
function linesOf(count: number, columns: number): number {
  return Math.ceil(count / columns);
}

/**
 * The items to mount for a list of `count` items, `columns` to a line, whose lines are `pitch`
 * apart, when `top`…`top + height` of it shows: whole lines, with about `WINDOW_MARGIN` items
 * beyond each edge.
 */
export function itemRangeFor(
  count: number,
  columns: number,
  pitch: number,
  top: number,
  height: number,
): ListRange {
  const lines = rangeFor(
    linesOf(count, columns),
    pitch,
    top,
    height,
    Math.ceil(WINDOW_MARGIN / columns),
  );
  return { start: lines.start * columns, end: Math.min(count, lines.end * columns) };
}

function initialRange(count: number, columns: number, pitch: number, offset = 0): ListRange {
  const view = typeof window === 'undefined' ? FALLBACK_VIEW_PX : window.innerHeight;
  return itemRangeFor(count, columns, pitch, -offset, view > 0 ? view : FALLBACK_VIEW_PX);
}

/**
 * The distance between the tops of neighbouring mounted rows, averaged over the longest run of
 * consecutive ones, or null when no two neighbours are mounted.
 */
function measuredPitch(list: HTMLElement, columns: number): number | null {
  let best: { first: HTMLElement; last: HTMLElement; rows: number } | null = null;
  let runFirst: HTMLElement | null = null;
  let previous = -2;
  let previousEl: HTMLElement | null = null;
  const close = () => {
    if (runFirst && previousEl && previousEl !== runFirst) {
      const rows =
        Math.floor(Number(previousEl.dataset.rowIndex) / columns) -
        Math.floor(Number(runFirst.dataset.rowIndex) / columns);
      if (!best || rows > best.rows) best = { first: runFirst, last: previousEl, rows };
    }
  };
  for (const child of Array.from(list.children) as HTMLElement[]) {
    const index = child.dataset.rowIndex === undefined ? NaN : Number(child.dataset.rowIndex);
    if (Number.isNaN(index) || index !== previous + 1) {
      close();
      runFirst = Number.isNaN(index) ? null : child;
    }
    previous = Number.isNaN(index) ? -2 : index;
    previousEl = Number.isNaN(index) ? null : child;
  }
  close();
  const found = best as { first: HTMLElement; last: HTMLElement; rows: number } | null;
  if (!found) return null;
  const span = found.last.getBoundingClientRect().top - found.first.getBoundingClientRect().top;
  return span > 0 && found.rows > 0 ? span / found.rows : null;
}

/** The part of a list its scroll area shows, in pixels from the list's top; null before layout. */
export interface ListView {
  readonly top: number;
  readonly height: number;
}

/** Items laid out as a grid's `repeat(auto-fill, minmax(minWidth, 1fr))` with `gap` between. */
export interface ListGrid {
  readonly minWidth: number;
  readonly gap: number;
}

/**
 * The range of rows to mount for a list of `count` rows spaced about `pitch` pixels apart,
 * inside the nearest `[data-scroll-area]` ancestor (or the page). Attach `ref` to the list
 * element, and `onFocusIn` and `onPointerDown` to it as well. `keyOf(i)` names row `i`, so the
 * row the person is working in stays mounted (`held`) even when rows before it come and go.
 * `offset` guesses how far below the window's top the list starts, for the first frame.
 */
export function useListWindow(
  count: number,
  pitch: number,
  keyOf?: (index: number) => string,
  grid?: ListGrid,
  offset = 0,
) {
  const ref = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState<number | null>(null);
  const [columns, setColumns] = useState(1);
  const step = measured ?? pitch;
  const [range, setRange] = useState<ListRange>(() => initialRange(count, 1, pitch, offset));
  const [hold, setHold] = useState<{ index: number; key: string | null } | null>(null);
  const latest = useRef({ count, step, range, keyOf, columns, grid });
  // What the scroll area showed of the list when last measured, in pixels from the list's top.
  const view = useRef<ListView | null>(null);
  latest.current = { count, step, range, keyOf, columns, grid };

  const measure = useCallback(() => {
    const list = ref.current;
    if (!list) return;
    const { count: n, step: current, range: shown, columns: cols, grid: cells } = latest.current;
    const area = scrollAreaOf(list);
    const listTop = list.getBoundingClientRect().top;
    const areaTop = area ? area.getBoundingClientRect().top : 0;
    const areaHeight = area ? area.clientHeight : window.innerHeight;
    // Not laid out (hidden, or no layout engine): keep what is mounted.
    if (areaHeight <= 0) return;
    // As many columns as the grid's auto-fill makes of the list's width.
    const across = cells
      ? Math.max(1, Math.floor((list.clientWidth + cells.gap) / (cells.minWidth + cells.gap)))
      : 1;
    if (across !== cols) setColumns(across);
    const real = across === cols ? measuredPitch(list, across) : null;
    const use = real !== null && Math.abs(real - current) > PITCH_SLACK_PX ? real : current;
    if (use !== current) setMeasured(use);
    view.current = { top: areaTop - listTop, height: areaHeight };
    const next = itemRangeFor(n, across, use, areaTop - listTop, areaHeight);
    if (next.start !== shown.start || next.end !== shown.end) setRange(next);
  }, []);

  useEffect(() => {
    const list = ref.current;
    if (!list) return;
    const area = scrollAreaOf(list);
    const target: HTMLElement | Window = area ?? window;
    target.addEventListener('scroll', measure, { passive: true });
    // Reported after layout, so measuring there costs no extra layout.
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(area ?? list);
    if (area) observer?.observe(list);
    return () => {
      target.removeEventListener('scroll', measure);
      observer?.disconnect();
    };
  }, [measure]);

  // A changed length keeps the range inside it; a grown one is measured again.
  useEffect(() => measure(), [count, measure]);

  const rowOf = (event: Event): number | null => {
    const row = (event.target as HTMLElement | null)?.closest?.<HTMLElement>('[data-row-index]');
    if (!row || row.parentElement !== ref.current) return null;
    return Number(row.dataset.rowIndex);
  };

  const keep = useCallback((index: number) => {
    const key = latest.current.keyOf?.(index) ?? null;
    setHold((held) => (held && held.index === index && held.key === key ? held : { index, key }));
  }, []);

  const onFocusIn = useCallback(
    (event: FocusEvent) => {
      const index = rowOf(event);
      if (index === null) return;
      keep(index);
      const { count: n, range: current } = latest.current;
      const next = rangeOnFocus(current, n, index);
      if (next.start !== current.start || next.end !== current.end) setRange(next);
    },
    [keep],
  );

  const onPointerDown = useCallback(
    (event: PointerEvent) => {
      const index = rowOf(event);
      if (index !== null) keep(index);
    },
    [keep],
  );

  // The held row by its key, found again when rows before it came or went.
  let held: number | null = null;
  if (hold) {
    if (hold.key === null || !keyOf) held = hold.index < count ? hold.index : null;
    else if (hold.index < count && keyOf(hold.index) === hold.key) held = hold.index;
    else
      for (let i = 0; i < count; i++)
        if (keyOf(i) === hold.key) {
          held = i;
          break;
        }
  }

  const clamped: ListRange = {
    start: Math.min(range.start, count),
    end: Math.min(Math.max(range.end, range.start), count),
  };
  return {
    ref,
    range: clamped,
    pitch: step,
    columns,
    held,
    view: view.current,
    onFocusIn,
    onPointerDown,
  };
}

/**
 * Walks the rows to mount in order, calling `gap(n, lines)` for the `n`th run of whole lines
 * left out before a row and `place(i)` for each mounted row.
 */
function walkWindow(
  rows: readonly number[],
  columns: number,
  gap: (n: number, lines: number) => void,
  place: (index: number) => void,
) {
  const line = (i: number) => Math.floor(i / columns);
  let previous = -1;
  let gaps = 0;
  for (const i of rows) {
    const skipped = previous < 0 ? line(i) : line(i) - line(previous) - 1;
    if (skipped > 0) gap(gaps++, skipped);
    place(i);
    previous = i;
  }
}

/**
 * A list of `count` rows, about `pitch` pixels apart (row height plus the list's gap), that
 * mounts only the rows near the visible part of its scroll area. `row(i)` draws row `i`.
 */
export function WindowedList(props: {
  count: number;
  pitch: number;
  /** The gap between rows, in pixels, as the list's own style sets it. */
  gap?: number;
  row: (index: number) => ComponentChildren;
  /** Key of row `i`, stable across changes of the list. */
  rowKey: (index: number) => string;
  class?: string;
  label?: string;
  /** Items side by side in a grid (its gap is `gap`); `pitch` is then a line's. */
  minColumnWidth?: number;
  /**
   * About how far below the window's top the list starts, in pixels: the first frame, laid
   * out before anything can be measured, then mounts only rows that may show.
   */
  offset?: number;
}) {
  const { count, gap = 0, row, rowKey, minColumnWidth } = props;
  const { ref, range, pitch, columns, held, onFocusIn, onPointerDown } = useListWindow(
    count,
    props.pitch,
    rowKey,
    minColumnWidth === undefined ? undefined : { minWidth: minColumnWidth, gap },
    props.offset,
  );
  const items: JSX.Element[] = [];
  walkWindow(
    mountedRows(count, range, held, columns),
    columns,
    (n, lines) =>
      items.push(
        <div
          key={`gap:${n}`}
          aria-hidden="true"
          class="m-window__spacer"
          style={{ height: `${lines * pitch - gap}px` }}
        />,
      ),
    (i) =>
      items.push(
        <div
          key={rowKey(i)}
          role="listitem"
          class="m-window__row"
          aria-setsize={count}
          aria-posinset={i + 1}
          data-row-index={i}
        >
          {row(i)}
        </div>,
      ),
  );
  return (
    <div
      ref={ref}
      role="list"
      aria-label={props.label}
      class={`m-window${props.class ? ` ${props.class}` : ''}`}
      onFocusIn={onFocusIn}
      onPointerDown={onPointerDown}
    >
      {items}
    </div>
  );
}

/**
 * The body of a table of `count` rows, `pitch` pixels apart, that mounts only the rows near the
 * visible part of its scroll area. `row(i)` draws the `cells` cells of row `i`. Rows tell their
 * place as `aria-rowindex` below one heading row; the table says `aria-rowcount={count + 1}`.
 */
export function WindowedTableBody(props: {
  count: number;
  pitch: number;
  cells: number;
  row: (index: number) => ComponentChildren;
  rowKey: (index: number) => string;
}) {
  const { count, row, rowKey, cells } = props;
  const { ref, range, pitch, held, onFocusIn, onPointerDown } = useListWindow(
    count,
    props.pitch,
    rowKey,
  );
  const items: JSX.Element[] = [];
  walkWindow(
    mountedRows(count, range, held),
    1,
    (n, lines) =>
      items.push(
        <tr key={`gap:${n}`} aria-hidden="true" class="m-window__spacer">
          <td colSpan={cells} style={{ height: `${lines * pitch}px`, padding: 0, border: 0 }} />
        </tr>,
      ),
    (i) =>
      items.push(
        <tr key={rowKey(i)} aria-rowindex={i + 2} data-row-index={i}>
          {row(i)}
        </tr>,
      ),
  );
  return (
    <tbody
      ref={ref as unknown as Ref<HTMLTableSectionElement>}
      onFocusIn={onFocusIn}
      onPointerDown={onPointerDown}
    >
      {items}
    </tbody>
  );
}
