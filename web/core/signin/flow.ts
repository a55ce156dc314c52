// One sign-in from start to stored session token, for the desktop shell (loopback
// bridge) and for a plain browser (redirect back to /auth/done).
import { exchangeLogin, logoutSession, startLogin } from '../api/endpoints';
import { ApiError } from '../api/error';
import { storeSessionToken } from '../api/stored';
import { invoke, isDesktop, listen, openUrl } from '../bridge';
import { makeChallenge } from './challenge';
import { withPageLanguage } from './page-language';

/** The payload of the shell's login event: what the browser brought back to the loopback. */
export interface LoginReturn {
  code?: string | null;
  state?: string | null;
  error?: string | null;
}

export const LOGIN_RECORD_KEY = 'murra.login';
export const AUTH_DONE_PATH = '/auth/done';
const LOGIN_EVENT = 'murra://login';

export function deviceLabel(): string {
  return isDesktop() ? 'Desktop-App' : 'Browser';
}

/** Redeems a code with its secret and keeps the session token. */
export async function exchangeCode(loginId: string, code: string, secret: string): Promise<void> {
  const answer = await exchangeLogin(loginId, code, secret, deviceLabel());
  if (!answer || typeof answer.token !== 'string' || !answer.token) throw new ApiError('failed', 0);
  storeSessionToken(answer.token);
}

/** Service errors keep their code; anything else (bridge, opener) counts as "failed". */
function asApiError(error: unknown): ApiError {
  return error instanceof ApiError ? error : new ApiError('failed', 0);
}

function cancelled(): ApiError {
  return new ApiError('cancelled', 0);
}

/** Judges the loopback callback: a code for this very sign-in, or why not. */
export function checkLoginReturn(payload: LoginReturn, loginId: string): string {
  if (payload.error || !payload.code || payload.state !== loginId) {
    throw new ApiError(payload.error === 'denied' ? 'denied' : 'failed', 0);
  }
  return payload.code;
}

async function runBrowserSignIn(): Promise<never> {
  const { secret, challenge } = await makeChallenge();
  const start = await startLogin(challenge, location.origin + AUTH_DONE_PATH);
  try {
    sessionStorage.setItem(LOGIN_RECORD_KEY, JSON.stringify({ loginId: start.loginId, secret }));
  } catch {
    // Without session storage the return cannot be completed; /auth/done then reports "failed".
  }
  location.assign(withPageLanguage(start.loginUrl));
  // The page is being left.
  return new Promise<never>(() => {});
}

/**
 * Waits for the loopback callback of sign-in `loginId`. The subscription is in place
 * before this resolves its `ready` promise, so a fast callback cannot be missed.
 */
function waitForCallback(
  loginId: string,
  signal: AbortSignal,
): { ready: Promise<void>; payload: Promise<LoginReturn> } {
  let finish: (payload: LoginReturn) => void = () => {};
  let fail: (error: ApiError) => void = () => {};
  let ended = false;
  let unlisten: (() => void) | null = null;
  const payload = new Promise<LoginReturn>((resolve, reject) => {
    finish = resolve;
    fail = reject;
  });
  const end = () => {
    ended = true;
    unlisten?.();
    unlisten = null;
  };
  const onAbort = () => {
    if (ended) return;
    end();
    fail(cancelled());
  };
  signal.addEventListener('abort', onAbort, { once: true });
  const ready = listen<LoginReturn | null>(LOGIN_EVENT, ({ payload: event }) => {
    if (ended) return;
    // Only a callback for this very sign-in ends the wait: one of an older attempt, or a
    // stray one without any state, is not ours.
    if (!event || event.state !== loginId) return;
    end();
    signal.removeEventListener('abort', onAbort);
    finish(event);
  }).then((stop) => {
    if (ended || signal.aborted) {
      stop();
      if (!ended) onAbort();
      return;
    }
    unlisten = stop;
  });
  // Nobody may be waiting on `payload` yet when it fails early; the caller picks it up later.
  payload.catch(() => {});
  return { ready, payload };
}

async function runDesktopSignIn(signal: AbortSignal, onUrl: (url: string) => void): Promise<void> {
  const { secret, challenge } = await makeChallenge();
  let port: number;
  try {
    port = Number(await invoke('start_login_listener'));
  } catch {
    throw new ApiError('failed', 0);
  }
  if (!Number.isInteger(port) || port <= 0) throw new ApiError('failed', 0);
  if (signal.aborted) throw cancelled();
  const start = await startLogin(challenge, `http://127.0.0.1:${port}/callback`);
  if (signal.aborted) throw cancelled();
  const loginId = start.loginId;
  // The sign-in page opens in the app's language, and so does "Open the page again".
  const loginUrl = withPageLanguage(start.loginUrl);

  const wait = waitForCallback(loginId, signal);
  try {
    await wait.ready;
  } catch {
    throw new ApiError('failed', 0);
  }
  try {
    await openUrl(loginUrl);
  } catch {
    throw new ApiError('failed', 0);
  }
  onUrl(loginUrl);
  const code = checkLoginReturn(await wait.payload, loginId);
  await exchangeCode(loginId, code, secret);
}

/**
 * The whole flow of one sign-in. Resolves once a session token is stored; fails with an
 * `ApiError` otherwise ("cancelled" when `signal` aborts while waiting).
 */
export async function runSignIn(signal: AbortSignal, onUrl: (url: string) => void): Promise<void> {
  try {
    if (isDesktop()) await runDesktopSignIn(signal, onUrl);
    else await runBrowserSignIn();
  } catch (error) {
    throw asApiError(error);
  }
}

interface StoredLogin {
  loginId?: unknown;
  secret?: unknown;
}

/** "denied": the person declined access on the sign-in page, worded as on the desktop path. */
export type BrowserReturn = 'none' | 'done' | 'failed' | 'denied';

/** Finishes a browser sign-in when the page loaded at /auth/done; runs once at start. */
export async function completeBrowserSignIn(): Promise<BrowserReturn> {
  if (location.pathname !== AUTH_DONE_PATH) return 'none';
  const query = new URLSearchParams(location.search);
  let record: StoredLogin | null = null;
  try {
    const raw = sessionStorage.getItem(LOGIN_RECORD_KEY);
    record = raw ? (JSON.parse(raw) as StoredLogin) : null;
  } catch {
    record = null;
  }
  try {
    sessionStorage.removeItem(LOGIN_RECORD_KEY);
  } catch {
    // Nothing stored that could be reused.
  }
  // A reload of this address must not redeem the code a second time.
  history.replaceState(history.state, '', '/');

  const code = query.get('code');
  if (!record || typeof record.loginId !== 'string' || typeof record.secret !== 'string')
    return 'failed';
  if (query.get('state') !== record.loginId) return 'failed';
  if (query.get('error') === 'denied') return 'denied';
  if (query.get('error') || !code) return 'failed';
  try {
    await exchangeCode(record.loginId, code, record.secret);
    return 'done';
  } catch {
    return 'failed';
  }
}

/** Ends the session at the service (failures ignored) and forgets the token. */
export async function logout(): Promise<void> {
  try {
    await logoutSession();
  } catch {
    // Signing out never fails for the person.
  }
  storeSessionToken(null);
}
