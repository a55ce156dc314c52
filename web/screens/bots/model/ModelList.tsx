// A scrolling single-choice list of models with search above 8 items and price columns.
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { TextInput } from '../../../core/ui';
import { useSelect } from '../../../core/store/use-select';
import { textIn } from '../../../core/text/bilingual';
import { filterModels, modelPrices, SEARCH_FROM } from './model-choice';
import { listTexts as t } from './texts';

export interface ListItem {
  readonly id: string;
  readonly name: string;
  readonly inEur?: number;
  readonly outEur?: number;
}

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

  // The chosen item stands in the middle when the list is first shown or its items arrive.
  useEffect(() => {
    const list = box.current;
    const row = list?.querySelector<HTMLElement>('[data-chosen="true"]');
    if (!list || !row) return;
    list.scrollTop = row.offsetTop - list.clientHeight / 2 + row.offsetHeight / 2;
  }, [items]);

  if (items === null) {
    return (
      <div class="mp-list__state" role="status">
        <span class="mp-spinner" aria-hidden="true" />
        {textIn(lang, t.loading)}
      </div>
    );
  }
  const shown = filterModels(items, query);
  const priced = shown.some((i) => modelPrices(i, lang) !== null);
  const q = query.trim();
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
      <div class="mp-list__box" ref={box} role="radiogroup" aria-label={label}>
        {priced ? (
          <div class="mp-list__head" aria-hidden="true">
            <span>{textIn(lang, t.model)}</span>
            <span>{textIn(lang, t.input)}</span>
            <span>{textIn(lang, t.output)}</span>
          </div>
        ) : null}
        {shown.length === 0 ? (
          <p class="mp-list__state">{textIn(lang, q ? t.noMatch(q) : t.empty)}</p>
        ) : (
          shown.map((item) => {
            const prices = modelPrices(item, lang);
            const isChosen = item.id === chosen;
            return (
              <label
                key={item.id}
                class={`mp-row${isChosen ? ' mp-row--chosen' : ''}${locked && !isChosen ? ' mp-faded' : ''}`}
                data-chosen={isChosen ? 'true' : undefined}
              >
                <input
                  type="radio"
                  name={group}
                  value={item.id}
                  checked={isChosen}
                  disabled={locked}
                  onChange={() => onChoose(item.id)}
                />
                <span class="mp-row__name">{item.name}</span>
                {priced ? <span class="mp-row__price">{prices?.input ?? ''}</span> : null}
                {priced ? <span class="mp-row__price">{prices?.output ?? ''}</span> : null}
              </label>
            );
          })
        )}
      </div>
    </div>
  );
}
