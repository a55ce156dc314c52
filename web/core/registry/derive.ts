// The frame's lists, derived from the registered areas. Pure: every function takes the
// areas, so a test can hand in its own.
import type {
  Area,
  NavIcon,
  PaletteAction,
  RouteDescriptor,
  SidebarBadge,
  TabMarker,
} from './types';
import type { Bilingual } from '../text/bilingual';

export interface SidebarLink {
  readonly label: Bilingual;
  readonly target: string;
  readonly icon?: NavIcon;
  readonly badge?: SidebarBadge;
}

export interface TabEntry {
  readonly label: Bilingual;
  readonly target: string;
  readonly icon?: NavIcon;
  readonly marker: TabMarker;
  readonly current: (path: string) => boolean;
}

export interface GotoTarget {
  readonly label: Bilingual;
  readonly path: string;
}

/** Every route of every area, in matching order. */
export function routeTable(areas: readonly Area[]): RouteDescriptor[] {
  const routes = areas.flatMap((area) => area.routes);
  const names = new Set<string>();
  for (const route of routes) {
    if (names.has(route.name)) throw new Error(`route "${route.name}" is registered twice`);
    names.add(route.name);
  }
  return routes;
}

function ordered<T extends { readonly order?: number }>(items: T[]): T[] {
  // Array.prototype.sort is stable: equal positions keep their registry order.
  return items.sort((a, b) => (a.order ?? Infinity) - (b.order ?? Infinity));
}

export function sidebarLinks(areas: readonly Area[]): SidebarLink[] {
  return ordered(routeTable(areas)).flatMap(({ sidebar, path, icon }) =>
    sidebar ? [{ label: sidebar.label, target: path, icon, badge: sidebar.badge }] : [],
  );
}

const startsWith = (path: string, prefix: string) =>
  prefix === '/' ? path === '/' : path.startsWith(prefix);

export function tabEntries(areas: readonly Area[]): TabEntry[] {
  const routes = routeTable(areas);
  return ordered(routes.slice()).flatMap((route) => {
    const tab = route.tab;
    if (!tab) return [];
    const prefixes = [
      tab.prefix ?? route.path,
      ...routes.filter((r) => r.underTab === route.name).map((r) => r.path),
    ];
    const entry: TabEntry = {
      label: tab.label,
      target: route.path,
      icon: tab.icon ?? route.icon,
      marker: tab.marker,
      current: (path) => prefixes.some((prefix) => startsWith(path, prefix)),
    };
    return [entry];
  });
}

export function gotoTargets(areas: readonly Area[]): GotoTarget[] {
  return ordered(routeTable(areas)).flatMap(({ goto, path }) =>
    goto ? [{ label: goto.label, path }] : [],
  );
}

export function paletteActions(areas: readonly Area[]): PaletteAction[] {
  return ordered(areas.flatMap((area) => area.actions ?? []));
}
