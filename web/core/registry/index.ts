// The screen registry: what each area registers and the lists the frame derives from it.
export type {
  Area,
  NavIcon,
  PaletteAction,
  RouteDescriptor,
  Screen,
  ScreenProps,
  SidebarBadge,
  TabMarker,
} from './types';
export { gotoTargets, paletteActions, routeTable, sidebarLinks, tabEntries } from './derive';
export type { GotoTarget, SidebarLink, TabEntry } from './derive';
export { lazyComponent, lazyScreen, preloadComponent } from './lazy';
