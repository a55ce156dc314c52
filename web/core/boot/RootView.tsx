// The top-level screen, chosen by `phase`.
import { useEffect } from 'preact/hooks';
import { SignInScreen } from '../signin/SignInScreen';
import { AUTH_DONE_PATH } from '../signin/flow';
import { useSelect } from '../store/use-select';
import { ToastView } from '../ui';
import { LoadingScreen } from './LoadingScreen';
import { AppFrame } from '../frame/AppFrame';
import { RoutedScreen } from './RoutedScreen';
import { navigate, useLocation } from './router';

function SignedOut() {
  const { path } = useLocation();
  // A deep link means nothing without a session: the address goes back to the start.
  useEffect(() => {
    if (path !== '/' && path !== AUTH_DONE_PATH) navigate('/', { replace: true });
  }, [path]);
  return <SignInScreen />;
}

export function RootView() {
  const phase = useSelect((s) => s.phase);
  return (
    <>
      {phase === 'ready' ? (
        <AppFrame>
          <RoutedScreen />
        </AppFrame>
      ) : phase === 'signed-out' ? (
        <SignedOut />
      ) : (
        <LoadingScreen />
      )}
      <ToastView />
    </>
  );
}
