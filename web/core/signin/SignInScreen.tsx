// The screen a signed-out person sees: what Murra is, and the way in through Orvex.
import { Button, LiveDot, Segmented, useUiText } from '../ui';
import { ArrowUpRightIcon } from '../ui/icons';
import { setLang } from '../prefs/lang';
import { useSelect } from '../store/use-select';
import type { Lang } from '../text/bilingual';
import { cancelSignIn, openSignUp, reopenSignIn, startSignIn } from './actions';
import { signInTexts as T } from './texts';
import { ThreeBots } from './ThreeBots';
import './signin.css';

const LANG_OPTIONS: { value: Lang; label: string }[] = [
  { value: 'de', label: 'DE' },
  { value: 'en', label: 'EN' },
];

export function SignInScreen() {
  const t = useUiText();
  const lang = useSelect((s) => s.lang);
  const signIn = useSelect((s) => s.signIn);
  const step = signIn.step;

  return (
    <main class="m-signin">
      <div class="m-signin__lang">
        <Segmented
          size="sm"
          label={t(T.language)}
          value={lang}
          options={LANG_OPTIONS}
          onChange={setLang}
        />
      </div>
      <div class="m-signin__card m-rise">
        <ThreeBots size={64} />
        <h1 class="m-signin__heading">{t(T.heading)}</h1>
        <p class="m-signin__intro">{t(T.intro)}</p>
        <div class="m-signin__actions" aria-live="polite">
          {step === 'waiting' ? (
            <div class="m-signin__waiting">
              <div class="m-signin__waiting-title">{t(T.continueInBrowser)}</div>
              <p class="m-signin__waiting-body">{t(T.waitingBody)}</p>
              <div class="m-signin__status">
                <LiveDot />
                <span>{t(T.waitingStatus)}</span>
              </div>
              <div class="m-signin__row">
                <Button variant="outline" onClick={reopenSignIn}>
                  {t(T.reopen)}
                </Button>
                <Button variant="ghost" onClick={cancelSignIn}>
                  {t(T.cancel)}
                </Button>
              </div>
            </div>
          ) : (
            <>
              <Button
                variant="primary"
                size="lg"
                block
                disabled={step === 'starting'}
                onClick={startSignIn}
              >
                {t(step === 'starting' ? T.opening : step === 'error' ? T.retry : T.signIn)}
              </Button>
              <Button variant="ghost" size="lg" block onClick={() => void openSignUp()}>
                {t(T.signUp)}
                <ArrowUpRightIcon />
              </Button>
              {step === 'error' && signIn.error ? (
                <p class="m-signin__error">{t(signIn.error)}</p>
              ) : null}
            </>
          )}
        </div>
        <p class="m-signin__note">{t(T.note)}</p>
      </div>
    </main>
  );
}
