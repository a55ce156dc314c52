// Shown while the workspace loads, and while Murra Cloud cannot be reached.
import { Button, useUiText } from '../ui';
import { WarningIcon } from '../ui/icons';
import { ThreeBots } from '../signin/ThreeBots';
import { useSelect } from '../store/use-select';
import { signOut } from './workspace';
import './boot.css';

const T = {
  offlineHeading: {
    de: 'Murra Cloud ist gerade nicht erreichbar',
    en: 'Murra Cloud cannot be reached right now',
  },
  offlineBody: {
    de: 'Die App versucht es alle paar Sekunden weiter. Prüfe solange deine Verbindung.',
    en: 'The app keeps trying every few seconds. Meanwhile, check your connection.',
  },
  signOut: { de: 'Abmelden', en: 'Sign out' },
  loading: { de: 'Deine Murra wird geladen …', en: 'Loading your murra …' },
};

export function LoadingScreen() {
  const t = useUiText();
  const offline = useSelect((s) => s.link === 'offline');
  return (
    <main class="m-loading">
      <ThreeBots size={48} />
      <div class="m-loading__text" aria-live="polite">
        {offline ? (
          <>
            <h1 class="m-loading__heading">
              <WarningIcon size={20} />
              {t(T.offlineHeading)}
            </h1>
            <p class="m-loading__body">{t(T.offlineBody)}</p>
            <Button variant="outline" onClick={() => void signOut()}>
              {t(T.signOut)}
            </Button>
          </>
        ) : (
          <p class="m-loading__status" role="status">
            {t(T.loading)}
          </p>
        )}
      </div>
    </main>
  );
}
