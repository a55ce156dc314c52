export { makeChallenge } from './challenge';
export type { Challenge } from './challenge';
export {
  exchangeCode,
  runSignIn,
  completeBrowserSignIn,
  logout,
  deviceLabel,
  LOGIN_RECORD_KEY,
  AUTH_DONE_PATH,
} from './flow';
export type { BrowserReturn, LoginReturn } from './flow';
export { startSignIn, cancelSignIn, reopenSignIn, openSignUp, openExternal } from './actions';
export { readSessionToken, storeSessionToken } from '../api/stored';
export { signInErrorText, signInTexts } from './texts';
export { withPageLanguage } from './page-language';
export { SignInScreen } from './SignInScreen';
export { ThreeBots } from './ThreeBots';
