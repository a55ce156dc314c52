// Landing on a section by the address's fragment: scrolled to at once and once more a little
// later, when content that loads late (the spend answer) has moved or created it.
import { useEffect } from 'preact/hooks';

export const SECOND_SCROLL_MS = 300;

function scrollToId(id: string): void {
  document.getElementById(id)?.scrollIntoView({ block: 'start' });
}

/** Runs once per entry of the screen; leaving it cancels the second scroll. */
export function useFragmentScroll(): void {
  useEffect(() => {
    const id = decodeURIComponent(window.location.hash.replace(/^#/, ''));
    if (!id) return;
    scrollToId(id);
    const timer = setTimeout(() => scrollToId(id), SECOND_SCROLL_MS);
    return () => clearTimeout(timer);
  }, []);
}
