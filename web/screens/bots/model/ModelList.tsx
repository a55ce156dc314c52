// A scrolling single-choice list of models with search above 8 items and price columns. Only
// the rows near the visible part are mounted, so lists of thousands of models open and filter
// quickly; the chosen row is always mounted, so Tab lands on it and it stays announced.
import type { JSX } from 'preact';
import { memo } from '../../../core/ui/memo';
import { useCallback, useEffect, useId, useMemo, useRef, useState } from 'preact/hooks';
import { TextInput } from '../../../core/ui';
import { mountedRows, rangeFor, useListWindow, type ListView } from '../../../core/ui/windowed';
import { useSelect } from '../../../core/store/use-select';
import type { Lang } from '../../../core/text/bilingual';
import { textIn } from '../../../core/text/bilingual';
import { hasPrices, modelPrices, modelSearch, SEARCH_FROM } from './model-choice';
import { listTexts as t } from './texts';

export interface ListItem {
  readonly id: string;
  readonly name: string;
  readonly inEur?: number;
  readonly outEur?: number;
}

const NO_ITEMS: readonly ListItem[] = [];

// One search per list of items, kept while the list is: the list shown again on a later
// visit reuses the lower-cased texts its first search made.
const searches = new WeakMap<readonly ListItem[], (query: string) => readonly ListItem[]>();
function searchOf(items: readonly ListItem[]): (query: string) => readonly ListItem[] {
  let search = searches.get(items);
  if (!search) {
    search = modelSearch(items);
    searches.set(items, search);
  }
  return search;
}

// A row's height plus nothing between rows; the list measures the real one once laid out.
const ROW_PITCH = 33;
// This many rows (each at least about 1.8rem tall) always overflow the box's 16rem, so the box
// can be given that height outright: then nothing inside it changes the page's layout, and a
// keystroke lays out the rows alone.
const FULL_FROM = 12;

// Keys that move the choice, as a radio group's arrows do, plus the jumps of a long list.
function movedTo(key: string, at: number, count: number, page: number): number | null {
  switch (key) {
    case 'ArrowDown':
    case 'ArrowRight':
      return (at + 1) % count;
    case 'ArrowUp':
    case 'ArrowLeft':
      return (at - 1 + count) % count;
    case 'PageDown':
      return Math.min(count - 1, at + page);
    case 'PageUp':
      return Math.max(0, at - page);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/**
 * The rows to mount when `view` shows a list of `count` rows, once it scrolled back as far as
 * the list allows, with the window's margin.
 */
function rowsInView(count: number, pitch: number, view: ListView) {
  const top = Math.max(0, Math.min(view.top, count * pitch - view.height));
  return rangeFor(count, pitch, top, view.height);
}

interface RowProps {
  item: ListItem;
  /** Place in the list shown, from 0. */
  at: number;
  setSize: number;
  chosen: boolean;
  locked: boolean;
  priced: boolean;
  group: string;
  lang: Lang;
  onChange: (event: JSX.TargetedEvent<HTMLInputElement>) => void;
}

// A row draws again only when what it shows changes, so a keystroke that keeps the rows in
// place leaves them alone.
const Row = memo(function Row(props: RowProps) {
  const { item, at, chosen, locked, priced } = props;
  const prices = priced ? modelPrices(item, props.lang) : null;
  return (
    <label
      class={`mp-row${priced ? '' : ' mp-row--bare'}${chosen ? ' mp-row--chosen' : ''}${locked && !chosen ? ' mp-faded' : ''}`}
      data-chosen={chosen ? 'true' : undefined}
      data-row-index={at}
    >
      <input
        type="radio"
        name={props.group}
        value={item.id}
        checked={chosen}
        disabled={locked}
        aria-setsize={props.setSize}
        aria-posinset={at + 1}
        onChange={props.onChange}
      />
      <span class="mp-row__name">{item.name}</span>
      {priced ? <span class="mp-row__price">{prices?.input ?? ''}</span> : null}
      {priced ? <span class="mp-row__price">{prices?.output ?? ''}</span> : null}
    </label>
  );
});

export function ModelList(props: {
  /** null while the items load. */
  items: readonly ListItem[] | null;
  chosen: string;
  label: string;
  locked: boolean;
  onChoose: (id: string) => void;
}) {
  const { items, chosen, label, locked, onChoose } = props;
  const lang = useSelect((s) => s.lang);
  const [query, setQuery] = useState('');
  const group = useId();
  const box = useRef<HTMLDivElement>(null);
  // The model the keyboard moved to, focused once its row is drawn.
  const focusNext = useRef<string | null>(null);

  const search = useMemo(() => searchOf(items ?? NO_ITEMS), [items]);
  const shown = useMemo(() => search(query), [search, query]);
  // Price columns when any model shown has prices: mostly the first one answers.
  const anyPriced = useMemo(() => shown.some((i) => hasPrices(i)), [shown]);
  const chosenAt = useMemo(() => shown.findIndex((i) => i.id === chosen), [shown, chosen]);
  const win = useListWindow(shown.length, ROW_PITCH, (i) => shown[i].id);
  // The models the window last measured. When a keystroke changes them, the rows to mount are
  // worked out from where the list was scrolled, in the same frame: the window's own range
  // follows only after layout, and one scrolled far down may lie beyond a shorter list.
  const measuredFor = useRef(shown);
  useEffect(() => {
    measuredFor.current = shown;
  });

  // The chosen item stands in the middle when the list is first shown or its items arrive.
  useEffect(() => {
    const area = box.current;
    const list = win.ref.current;
    if (!area || !list || chosenAt < 0) return;
    area.scrollTop = list.offsetTop + (chosenAt + 0.5) * win.pitch - area.clientHeight / 2;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only on new items
  }, [items]);

  useEffect(() => {
    const id = focusNext.current;
    if (id === null || id !== chosen) return;
    focusNext.current = null;
    const radio = Array.from(
      box.current?.querySelectorAll<HTMLInputElement>('input[type="radio"]') ?? [],
    ).find((r) => r.value === id);
    radio?.focus();
  });

  const onKeyDown = useCallback(
    (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
      const target = event.target as HTMLInputElement;
      if (locked || target.type !== 'radio' || shown.length === 0) return;
      const at = shown.findIndex((i) => i.id === target.value);
      const page = Math.max(1, Math.floor((box.current?.clientHeight ?? 0) / win.pitch) - 1);
      const next = at < 0 ? null : movedTo(event.key, at, shown.length, page);
      if (next === null) return;
      event.preventDefault();
      focusNext.current = shown[next].id;
      onChoose(shown[next].id);
    },
    [locked, shown, onChoose, win.pitch],
  );

  const onRowChange = useCallback(
    (event: JSX.TargetedEvent<HTMLInputElement>) => onChoose(event.currentTarget.value),
    [onChoose],
  );

  if (items === null) {
    return (
      <div class="mp-list__state" role="status">
        <span class="mp-spinner" aria-hidden="true" />
        {textIn(lang, t.loading)}
      </div>
    );
  }
  const q = query.trim();

  const rows: JSX.Element[] = [];
  const view = measuredFor.current === shown ? null : win.view;
  const mounted = mountedRows(
    shown.length,
    view ? rowsInView(shown.length, win.pitch, view) : win.range,
    win.held,
  );
  if (chosenAt >= 0 && !mounted.includes(chosenAt)) {
    mounted.push(chosenAt);
    mounted.sort((a, b) => a - b);
  }
  let previous = -1;
  for (const i of mounted) {
    if (i > previous + 1)
      rows.push(
        <div
          key={`gap:${previous}`}
          aria-hidden="true"
          style={{ height: `${(i - previous - 1) * win.pitch}px` }}
        />,
      );
    previous = i;
    // Keyed by place, not by model: when the search changes what is shown, the rows already
    // there show the new models instead of being taken down and built again. Within one
    // search a place always holds the same model, so scrolling and the keyboard see no change.
    rows.push(
      <Row
        key={i}
        item={shown[i]}
        at={i}
        setSize={shown.length}
        chosen={i === chosenAt}
        locked={locked}
        priced={anyPriced}
        group={group}
        lang={lang}
        onChange={onRowChange}
      />,
    );
  }

  return (
    <div class="mp-list">
      {items.length >= SEARCH_FROM ? (
        <TextInput
          type="search"
          class="mp-list__search"
          placeholder={textIn(lang, t.search)}
          aria-label={textIn(lang, t.search)}
          value={query}
          onInput={(e) => setQuery((e.target as HTMLInputElement).value)}
        />
      ) : null}
      <div
        class={`mp-list__box${shown.length >= FULL_FROM ? ' mp-list__box--full' : ''}`}
        ref={box}
        role="radiogroup"
        aria-label={label}
        data-scroll-area
        onKeyDown={onKeyDown}
      >
        {anyPriced ? (
          <div class="mp-list__head" aria-hidden="true">
            <span>{textIn(lang, t.model)}</span>
            <span>{textIn(lang, t.input)}</span>
            <span>{textIn(lang, t.output)}</span>
          </div>
        ) : null}
        {shown.length === 0 ? (
          <p class="mp-list__state">{textIn(lang, q ? t.noMatch(q) : t.empty)}</p>
        ) : (
          <div
            ref={win.ref}
            class="mp-list__rows"
            onFocusIn={win.onFocusIn}
            onPointerDown={win.onPointerDown}
          >
            {rows}
          </div>
        )}
      </div>
    </div>
  );
}
