import type { ScriptBridge } from './bridge/script-bridge';

/** The build setting's value for "the origin this page was loaded from". */
const SAME_ORIGIN = 'same-origin';

/** Where the page runs, as far as choosing its service address goes. */
export interface PageSite {
  /** The page's own origin (`location.origin`). */
  origin: string;
  /** The desktop shell's script bridge, when the page runs inside it. */
  bridge?: Pick<ScriptBridge, 'serviceUrl'>;
}

/**
 * The service base URL without trailing slashes: the address a test build of the desktop
 * shell hands over, else the compiled-in one, where `same-origin` stands for the page's origin
 * (the browser build that the cloud serves works at any address, also behind a proxy).
 */
export function resolveServiceBaseUrl(compiled: string, site: PageSite): string {
  const handed = site.bridge?.serviceUrl;
  const chosen =
    typeof handed === 'string' && handed !== ''
      ? handed
      : compiled === SAME_ORIGIN
        ? site.origin
        : compiled;
  return chosen.replace(/\/+$/, '');
}

/** Base URL of the Murra Cloud service this page talks to, without a trailing slash. */
export const SERVICE_BASE_URL: string = resolveServiceBaseUrl(
  __SERVICE_BASE_URL__,
  typeof window === 'undefined'
    ? { origin: '' }
    : { origin: window.location.origin, bridge: window.__MURRA__ },
);
