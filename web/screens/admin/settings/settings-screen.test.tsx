// The settings screen's header and its landing on the fragment's section.
import { act, cleanup, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { update } from '../../../core/store/store';
import { testWorkspace } from '../../../core/testing/fixtures';
import { SECOND_SCROLL_MS, useFragmentScroll } from './fragment-scroll';
import { SettingsScreen } from './SettingsScreen';

function Probe() {
  useFragmentScroll();
  return <div id="ai-spend">spend</div>;
}

let scrolled: string[];
beforeEach(() => {
  scrolled = [];
  vi.useFakeTimers();
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this.id);
  };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  history.replaceState(null, '', '/');
});

it('scrolls to the fragment at once and again after 300 ms', () => {
  history.replaceState(null, '', '/settings#ai-spend');
  render(<Probe />);
  expect(scrolled).toEqual(['ai-spend']);
  vi.advanceTimersByTime(SECOND_SCROLL_MS - 1);
  expect(scrolled).toEqual(['ai-spend']);
  vi.advanceTimersByTime(1);
  expect(scrolled).toEqual(['ai-spend', 'ai-spend']);
});

it('leaving the screen cancels the second scroll; no fragment, no scroll', () => {
  history.replaceState(null, '', '/settings#ai-spend');
  const shown = render(<Probe />);
  shown.unmount();
  vi.advanceTimersByTime(SECOND_SCROLL_MS * 2);
  expect(scrolled).toEqual(['ai-spend']);
  history.replaceState(null, '', '/settings');
  render(<Probe />);
  vi.advanceTimersByTime(SECOND_SCROLL_MS * 2);
  expect(scrolled).toEqual(['ai-spend']);
});

it('the header names the workspace in both languages', () => {
  update(() =>
    testWorkspace('p1', { workspace: { id: 'w1', name: 'Studio', role: 'member' }, lang: 'en' }),
  );
  render(<SettingsScreen />);
  expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Settings');
  expect(screen.getByText('For you and the Studio workspace.')).toBeTruthy();
  expect(screen.getByRole('heading', { level: 2, name: 'AI' })).toBeTruthy();
  act(() => update(() => ({ lang: 'de' })));
  expect(screen.getByText('Für dich und den Workspace Studio.')).toBeTruthy();
});
