// The route table: the location path decides the screen, first match wins.
import { routeTable, type RouteDescriptor } from '../registry';
import { AREAS } from './areas';

export type Route = RouteDescriptor;

/** Every registered route, in matching order. */
export const ROUTES: readonly Route[] = routeTable(AREAS);

export interface RouteMatch {
  route: Route;
  /** Path parameters, decoded (`id` for the chat and bot screens). */
  params: Record<string, string>;
}

function matchPattern(pattern: string, path: string): Record<string, string> | null {
  const want = pattern.split('/');
  const have = path.split('/');
  if (want.length !== have.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < want.length; i += 1) {
    if (want[i].startsWith(':')) {
      if (!have[i]) return null;
      try {
        params[want[i].slice(1)] = decodeURIComponent(have[i]);
      } catch {
        return null;
      }
    } else if (want[i] !== have[i]) return null;
  }
  return params;
}

/** The route for a location path; any unknown path shows home. */
export function matchRoute(path: string, routes: readonly Route[] = ROUTES): RouteMatch {
  for (const route of routes) {
    const params = matchPattern(route.path, path);
    if (params) return { route, params };
  }
  return { route: routes.find((route) => route.path === '/') ?? routes[0], params: {} };
}
