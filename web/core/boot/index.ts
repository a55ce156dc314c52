export {
  loadWorkspace,
  resetWorkspace,
  switchWorkspace,
  joinWorkspace,
  signOut,
  handleSessionExpired,
  installSessionExpiredHandler,
  snapshotSlices,
  BOOTSTRAP_RETRY_MS,
} from './workspace';
export type { BootstrapAnswer } from './workspace';
export { ROUTES, matchRoute } from './routes';
export type { Route, RouteName, RouteMatch } from './routes';
export { navigate, useLocation, onLocationChange, interceptLinks } from './router';
export type { Place } from './router';
export { SCREENS } from './screens';
export type { ScreenProps } from './screens';
export { RoutedScreen, PlainFrame } from './RoutedScreen';
export { RootView } from './RootView';
export { LoadingScreen } from './LoadingScreen';
export { start } from './start';
