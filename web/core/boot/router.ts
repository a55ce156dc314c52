// In-page navigation: the location changes through history entries, never a reload,
// and every view that reads the location hears about it.
import { useEffect, useState } from 'preact/hooks';

const CHANGE = 'murra:navigate';

export interface Place {
  path: string;
  query: URLSearchParams;
  hash: string;
}

function here(): Place {
  return {
    path: location.pathname,
    query: new URLSearchParams(location.search),
    hash: location.hash.replace(/^#/, ''),
  };
}

/** Goes to an address of this page (path with optional query and fragment). */
export function navigate(to: string, options: { replace?: boolean } = {}): void {
  const current = location.pathname + location.search + location.hash;
  if (to === current) return;
  if (options.replace) history.replaceState(null, '', to);
  else history.pushState(null, '', to);
  window.dispatchEvent(new Event(CHANGE));
  // A fragment points into a screen: bring it into view once the screen has rendered.
  const hash = new URL(to, location.href).hash.slice(1);
  if (hash) requestAnimationFrame(() => document.getElementById(hash)?.scrollIntoView());
}

/** Calls `listener` after every change of the location, by navigation or history buttons. */
export function onLocationChange(listener: () => void): () => void {
  window.addEventListener(CHANGE, listener);
  window.addEventListener('popstate', listener);
  return () => {
    window.removeEventListener(CHANGE, listener);
    window.removeEventListener('popstate', listener);
  };
}

/** The current location; the component re-renders when it changes. */
export function useLocation(): Place {
  const [place, setPlace] = useState(here);
  useEffect(() => {
    const update = () =>
      setPlace((shown) => {
        const now = here();
        const same =
          now.path === shown.path &&
          now.hash === shown.hash &&
          now.query.toString() === shown.query.toString();
        return same ? shown : now;
      });
    const stop = onLocationChange(update);
    // A navigation between the first render and this subscription would otherwise be missed.
    update();
    return stop;
  }, []);
  return place;
}

/**
 * Lets plain links (`<a href="/bots">`) navigate within the page: a primary click without
 * modifier keys on a same-origin link without a target stays in the application.
 */
export function interceptLinks(root: Document = document): () => void {
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented || event.button !== 0) return;
    if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    const link = (event.target as Element | null)?.closest?.('a[href]');
    if (!(link instanceof HTMLAnchorElement)) return;
    if (link.target || link.hasAttribute('download')) return;
    const url = new URL(link.href, location.href);
    if (url.origin !== location.origin) return;
    event.preventDefault();
    navigate(url.pathname + url.search + url.hash);
  };
  root.addEventListener('click', onClick);
  return () => root.removeEventListener('click', onClick);
}
