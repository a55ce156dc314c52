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
export type { Route, RouteMatch } from './routes';
export { AREAS } from './areas';
export { navigate, useLocation, onLocationChange, interceptLinks } from './router';
export type { Place } from './router';
export { RoutedScreen, PlainFrame } from './RoutedScreen';
export { RootView } from './RootView';
export { LoadingScreen } from './LoadingScreen';
export { start } from './start';
