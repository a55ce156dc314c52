// The start sequence, run once when the application script loads.
import { render } from 'preact';
import { readSessionToken } from '../api/stored';
import { applyLang } from '../prefs/lang';
import { applyTheme, followSystemTheme } from '../prefs/theme';
import { completeBrowserSignIn, AUTH_DONE_PATH } from '../signin/flow';
import { isDesktop } from '../bridge';
import { signInErrorText } from '../signin/texts';
import { get, update } from '../store/store';
import { preloadComponent } from '../registry';
import { RootView } from './RootView';
import { interceptLinks } from './router';
import { matchRoute } from './routes';
import { installSessionExpiredHandler, loadWorkspace } from './workspace';

async function checkSession(): Promise<void> {
  if (location.pathname === AUTH_DONE_PATH) {
    const result = await completeBrowserSignIn();
    if (result === 'failed' || result === 'denied') {
      update(() => ({ signIn: { step: 'error', error: signInErrorText(result) } }));
    }
  }
  if (readSessionToken()) {
    update(() => ({ phase: 'loading' }));
    await loadWorkspace();
  } else {
    update(() => ({ phase: 'signed-out' }));
  }
}

function registerServiceWorker(): void {
  if (isDesktop() || !('serviceWorker' in navigator)) return;
  const register = () => navigator.serviceWorker.register('/sw.js').catch(() => {});
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}

export function start(root: HTMLElement): void {
  const { theme, lang } = get();
  applyTheme(theme);
  followSystemTheme();
  applyLang(lang);
  installSessionExpiredHandler();
  // With a session, the screen in the address shows as soon as the workspace is in: its code
  // loads while the snapshot is on its way instead of after it.
  if (readSessionToken()) preloadComponent(matchRoute(location.pathname).route.screen);
  void checkSession();
  registerServiceWorker();
  interceptLinks();
  render(<RootView />, root);
}
