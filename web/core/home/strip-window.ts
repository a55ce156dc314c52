// The home strip scrolls sideways through one tile per bot; a big workspace has a hundred of
// them, each with pulsing rings. Only the tiles near the strip's visible part are mounted:
// positions are arithmetic (every tile has one width), so the first frame reads no layout.
// The first and the last tile stay mounted, so Tab enters and leaves the strip at its real
// ends, and a focused tile brings its neighbours in before the next key press.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { mountedRows, rangeAround, rangeFor, type ListRange } from '../ui/windowed';

/** Tiles mounted beyond each edge of the visible part. */
export const STRIP_MARGIN = 4;
// The home page is never wider than this, so the strip shows no more before its first layout.
const FALLBACK_WIDTH_PX = 1040;

export interface StripWindow {
  ref: { current: HTMLDivElement | null };
  /** Tile indices to mount, in order. */
  tiles: number[];
  /** Whether the strip has been scrolled or entered since it mounted. */
  moved: boolean;
  onScroll: () => void;
  onFocusIn: (event: FocusEvent) => void;
}

function initialWidth(): number {
  const width = typeof window === 'undefined' ? 0 : window.innerWidth;
  return width > 0 ? Math.min(width, FALLBACK_WIDTH_PX) : FALLBACK_WIDTH_PX;
}

/** Which of `count` tiles, `pitch` pixels apart, the strip mounts. */
export function useStripWindow(count: number, pitch: number): StripWindow {
  const ref = useRef<HTMLDivElement>(null);
  const [range, setRange] = useState<ListRange>(() =>
    rangeFor(count, pitch, 0, initialWidth(), STRIP_MARGIN),
  );
  const [held, setHeld] = useState<number | null>(null);
  const [moved, setMoved] = useState(false);
  const latest = useRef({ count, pitch, range });
  latest.current = { count, pitch, range };

  const update = (next: ListRange) => {
    const shown = latest.current.range;
    if (next.start !== shown.start || next.end !== shown.end) setRange(next);
  };

  // Where the strip was last scrolled to: read in its scroll events, where layout is current.
  const scrolledTo = useRef(0);

  const showing = useCallback((left: number, width: number) => {
    if (width <= 0) return;
    const { count: n, pitch: step } = latest.current;
    update(rangeFor(n, step, left, width, STRIP_MARGIN));
  }, []);

  // The width comes with the report: another observer's report just before may have changed
  // the page (a list mounting its rows), and reading the strip's width from the page then
  // would lay the whole page out once more before the frame's own layout.
  useEffect(() => {
    const strip = ref.current;
    if (!strip || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const box = entries[entries.length - 1]?.contentRect;
      if (box) showing(scrolledTo.current, box.width);
    });
    observer.observe(strip);
    return () => observer.disconnect();
  }, [showing]);

  const onScroll = useCallback(() => {
    setMoved(true);
    const strip = ref.current;
    if (!strip) return;
    scrolledTo.current = strip.scrollLeft;
    showing(strip.scrollLeft, strip.clientWidth);
  }, [showing]);

  const onFocusIn = useCallback((event: FocusEvent) => {
    const tile = (event.target as HTMLElement | null)?.closest?.<HTMLElement>('[data-tile-index]');
    if (!tile) return;
    const index = Number(tile.dataset.tileIndex);
    setMoved(true);
    setHeld(index);
    update(rangeAround(latest.current.range, latest.current.count, index, STRIP_MARGIN));
  }, []);

  const clamped: ListRange = {
    start: Math.min(range.start, count),
    end: Math.min(Math.max(range.end, range.start), count),
  };
  return {
    ref,
    tiles: mountedRows(count, clamped, held !== null && held < count ? held : null),
    moved,
    onScroll,
    onFocusIn,
  };
}
