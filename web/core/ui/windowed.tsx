// A long list that mounts only the rows near what its scroll area shows. Rows have one pitch
// (height plus gap), so positions are arithmetic and the first frame needs no layout read:
// it renders as many rows as a window's height holds, and the real range follows once the
// browser has laid the list out (a resize observer's report) and on every scroll.
// The first and the last row stay mounted, so Tab and Shift+Tab enter the list at its real
// ends; focus moving onto a row brings its neighbours in before the next key press. Each row
// says its place in the whole list (aria-setsize, aria-posinset), so a screen reader hears
// the real length.
import type { ComponentChildren, JSX } from 'preact';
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

/** The nearest ancestor that scrolls the list, marked by `data-scroll-area`. */
function scrollAreaOf(el: HTMLElement): HTMLElement | null {
  return el.parentElement?.closest<HTMLElement>('[data-scroll-area]') ?? null;
}

function initialRange(count: number, pitch: number): ListRange {
  const view = typeof window === 'undefined' ? FALLBACK_VIEW_PX : window.innerHeight;
  return rangeFor(count, pitch, 0, view > 0 ? view : FALLBACK_VIEW_PX);
}

/**
 * The range of rows to mount for a list of `count` rows spaced `pitch` pixels apart, inside
 * the nearest `[data-scroll-area]` ancestor (or the page). Attach `ref` to the list element
 * and `onFocusIn` to it as well.
 */
export function useListWindow(count: number, pitch: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [range, setRange] = useState<ListRange>(() => initialRange(count, pitch));
  const latest = useRef({ count, pitch, range });
  latest.current = { count, pitch, range };

  const measure = useCallback(() => {
    const list = ref.current;
    if (!list) return;
    const { count: n, pitch: step, range: current } = latest.current;
    const area = scrollAreaOf(list);
    const listTop = list.getBoundingClientRect().top;
    const areaTop = area ? area.getBoundingClientRect().top : 0;
    const areaHeight = area ? area.clientHeight : window.innerHeight;
    // Not laid out (hidden, or no layout engine): keep what is mounted.
    if (areaHeight <= 0) return;
    const next = rangeFor(n, step, areaTop - listTop, areaHeight);
    if (next.start !== current.start || next.end !== current.end) setRange(next);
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
    return () => {
      target.removeEventListener('scroll', measure);
      observer?.disconnect();
    };
  }, [measure]);

  // A changed length keeps the range inside it; a grown one is measured again.
  useEffect(() => measure(), [count, measure]);

  const onFocusIn = useCallback((event: FocusEvent) => {
    const row = (event.target as HTMLElement | null)?.closest<HTMLElement>('[data-row-index]');
    if (!row) return;
    const index = Number(row.dataset.rowIndex);
    const { count: n, range: current } = latest.current;
    const next = rangeAround(current, n, index);
    if (next.start !== current.start || next.end !== current.end) setRange(next);
  }, []);

  const clamped: ListRange = {
    start: Math.min(range.start, count),
    end: Math.min(Math.max(range.end, range.start), count),
  };
  return { ref, range: clamped, onFocusIn };
}

/**
 * A list of `count` rows, `pitch` pixels apart (row height plus the list's gap), that mounts
 * only the rows near the visible part of its scroll area. `row(i)` draws row `i`.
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
}) {
  const { count, pitch, gap = 0, row, rowKey } = props;
  const { ref, range, onFocusIn } = useListWindow(count, pitch);
  const items: JSX.Element[] = [];
  const spacer = (key: string, rows: number) => {
    if (rows > 0)
      items.push(
        <div
          key={key}
          aria-hidden="true"
          class="m-window__spacer"
          style={{ height: `${rows * pitch - gap}px` }}
        />,
      );
  };
  const place = (i: number) =>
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
    );
  const { start, end } = range;
  if (count > 0 && start > 0) {
    place(0);
    spacer('before', start - 1);
  }
  for (let i = start; i < end; i++) place(i);
  if (count > 0 && end < count) {
    spacer('after', count - 1 - end);
    place(count - 1);
  }
  return (
    <div
      ref={ref}
      role="list"
      aria-label={props.label}
      class={`m-window${props.class ? ` ${props.class}` : ''}`}
      onFocusIn={onFocusIn}
    >
      {items}
    </div>
  );
}
