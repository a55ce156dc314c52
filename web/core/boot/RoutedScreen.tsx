// The screen for the current location.
import { Page, PageHeader, useUiText } from '../ui';
import { matchRoute } from './routes';
import { useLocation } from './router';

export function RoutedScreen() {
  const t = useUiText();
  const place = useLocation();
  const { route, params } = matchRoute(place.path);
  const Screen = route.screen;
  if (Screen) {
    // A screen in its own chunk shows nothing for the moment its code takes to arrive.
    return <Screen params={params} query={place.query} />;
  }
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
