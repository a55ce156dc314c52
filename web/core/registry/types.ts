// What an area of the application tells the rest of it: its routes with the screens that
// draw them, and where each route shows up in the frame (sidebar, tab bar, command palette).
// Boot, frame and palette read these descriptors; nothing else writes a screen's path.
import type { ComponentType } from 'preact';
import type { Bilingual } from '../text/bilingual';

export interface ScreenProps {
  /** Path parameters of the route (`id` for the chat and bot screens). */
  params: Record<string, string>;
  /** The query of the location, for sheets a screen opens from it (`?new=1`). */
  query: URLSearchParams;
}

export type Screen = ComponentType<ScreenProps>;

export type NavIcon = ComponentType<{ size?: number }>;

/** What a sidebar link shows beside its label. */
export type SidebarBadge = 'approvals' | 'calls';

/** What a tab shows on its icon. */
export type TabMarker = 'approvals' | 'unread' | 'live' | null;

export interface RouteDescriptor {
  /** Unique among all routes; tests and diagnostics name routes by it. */
  readonly name: string;
  /** Segments separated by "/"; a segment ":x" takes any non-empty piece as parameter x. */
  readonly path: string;
  /** The screen's title, shown alone while the route has no screen. */
  readonly title: Bilingual;
  readonly icon?: NavIcon;
  /** The component that draws the route; absent while the screen is not built. */
  readonly screen?: Screen;
  /** Position among the sidebar links, tabs and palette places (lower comes first). */
  readonly order?: number;
  /** A navigation link in the sidebar. */
  readonly sidebar?: { readonly label: Bilingual; readonly badge?: SidebarBadge };
  /**
   * A tab of the narrow layout. It is current while the path starts with `prefix`
   * (default: the route's path; "/" only when equal) or with the path of a route that
   * names it in `underTab`.
   */
  readonly tab?: {
    readonly label: Bilingual;
    readonly icon?: NavIcon;
    readonly marker: TabMarker;
    readonly prefix?: string;
  };
  /** The name of the route whose tab stands for this one in the tab bar. */
  readonly underTab?: string;
  /** A place in the command palette's "Go to" group. */
  readonly goto?: { readonly label: Bilingual };
}

/** An entry of the command palette's "Actions" group that goes to an address. */
export interface PaletteAction {
  readonly key: string;
  readonly order: number;
  readonly label: Bilingual;
  /** Path with query, for example "/calls?new=1". */
  readonly to: string;
  /** Offered only to owners and admins. */
  readonly adminOnly?: boolean;
}

export interface Area {
  readonly name: string;
  /** Matched in this order after the routes of the areas before it. */
  readonly routes: readonly RouteDescriptor[];
  readonly actions?: readonly PaletteAction[];
}
