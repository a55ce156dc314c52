import { act, render, screen } from '@testing-library/preact';
import { afterEach, expect, it } from 'vitest';
import { initialWorkspaceState } from './initial';
import { upsertChat } from './merge';
import { get, update } from './store';
import { shallowEqual, useSelect } from './use-select';
import type { State } from './types';

afterEach(() => update(() => ({ ...initialWorkspaceState(), lang: 'de' })));

function counted<T>(
  selector: (s: State) => T,
  show: (v: T) => string,
  equal?: (a: T, b: T) => boolean,
) {
  const renders = { count: 0 };
  function View() {
    renders.count++;
    return <p>{show(useSelect(selector, equal))}</p>;
  }
  render(<View />);
  return renders;
}

it('re-renders when the selected value changes and only then', () => {
  const renders = counted(
    (s) => s.lang,
    (lang) => `lang ${lang}`,
  );
  expect(screen.getByText('lang de')).toBeTruthy();
  act(() => update(() => ({ link: 'online' })));
  expect(renders.count).toBe(1);
  act(() => update(() => ({ lang: 'en' })));
  expect(screen.getByText('lang en')).toBeTruthy();
  expect(renders.count).toBe(2);
});

it('compares with the given equality', () => {
  const renders = counted(
    (s) => s.chats.map((c) => c.id),
    (ids) => ids.join(','),
    shallowEqual,
  );
  act(() => upsertChat({ id: 'c1', kind: 'group', title: { de: 'A', en: 'A' }, members: [] }));
  expect(renders.count).toBe(2);
  act(() => upsertChat({ id: 'c1', kind: 'group', title: { de: 'B', en: 'B' }, members: [] }));
  expect(renders.count).toBe(2); // same ids, no new render
  expect(get().chats[0].title.de).toBe('B');
});
