// Store actions behind the sign-in screen's buttons.
import { authConfig } from '../api/endpoints';
import { describeError } from '../api/describe';
import { ApiError } from '../api/error';
import { loadWorkspace } from '../boot/workspace';
import { get, update } from '../store/store';
import { showToast } from '../toast/toast';
import { isDesktop, openUrl } from '../bridge';
import { runSignIn } from './flow';
import { withPageLanguage } from './page-language';
import { signInErrorText, signInTexts } from './texts';

let running: AbortController | null = null;

/** Opens an address outside the application: the default browser in the shell, a new tab otherwise. */
export async function openExternal(url: string): Promise<void> {
  if (isDesktop()) {
    await openUrl(url);
    return;
  }
  window.open(url, '_blank', 'noopener');
}

export function startSignIn(): void {
  running?.abort();
  const controller = new AbortController();
  running = controller;
  update(() => ({ signIn: { step: 'starting' } }));
  runSignIn(controller.signal, (url) => {
    if (!controller.signal.aborted) update(() => ({ signIn: { step: 'waiting', url } }));
  }).then(
    () => {
      if (controller.signal.aborted) return;
      if (running === controller) running = null;
      update(() => ({ signIn: { step: 'idle' }, phase: 'loading' }));
      void loadWorkspace();
    },
    (error: unknown) => {
      if (controller.signal.aborted) return;
      if (running === controller) running = null;
      const code = error instanceof ApiError ? error.code : 'failed';
      update(() => ({ signIn: { step: 'error', error: signInErrorText(code) } }));
    },
  );
}

export function cancelSignIn(): void {
  running?.abort();
  running = null;
  update(() => ({ signIn: { step: 'idle' } }));
}

export function reopenSignIn(): void {
  const url = get().signIn.url;
  if (url) openExternal(url).catch(() => {});
}

export async function openSignUp(): Promise<void> {
  try {
    const config = await authConfig();
    if (!config?.registerUrl) throw new ApiError('failed', 0);
    await openExternal(withPageLanguage(config.registerUrl));
  } catch (error) {
    showToast(describeError(error, signInTexts.signUpFailed));
  }
}
