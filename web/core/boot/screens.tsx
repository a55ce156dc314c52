// Which component draws each route. Screens that are built plug in here; a route
// without one shows its title only, so nothing pretends to work.
import type { ComponentType } from 'preact';
import { ChatScreen } from '../../screens/conversations/ChatScreen';
import { HomeScreen } from '../home/HomeScreen';
import type { RouteName } from './routes';

export interface ScreenProps {
  /** Path parameters of the route (`id` for the chat and bot screens). */
  params: Record<string, string>;
  /** The query of the location, for sheets a screen opens from it (`?new=1`). */
  query: URLSearchParams;
}

export const SCREENS: Partial<Record<RouteName, ComponentType<ScreenProps>>> = {
  home: HomeScreen,
  chat: ChatScreen,
};
