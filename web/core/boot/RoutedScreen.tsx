// The screen for the current location.
import { Page, PageHeader, useUiText } from '../ui';
import { matchRoute } from './routes';
import { useLocation } from './router';
import { SCREENS } from './screens';

export function RoutedScreen() {
  const t = useUiText();
  const place = useLocation();
  const { route, params } = matchRoute(place.path);
  const Screen = SCREENS[route.name];
  if (Screen) return <Screen params={params} query={place.query} />;
  return (
    <Page>
      <PageHeader title={t(route.title)} />
    </Page>
  );
}

/** The ready application without the navigation frame: the routed screen on a plain page. */
export function PlainFrame() {
  return (
    <div class="m-plain-frame">
      <RoutedScreen />
    </div>
  );
}
