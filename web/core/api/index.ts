export { ApiError, isApiError } from './error';
export {
  callService,
  jsonRequest,
  pathPiece,
  serviceBaseUrl,
  setSessionExpiredHook,
  sessionExpired,
  readAuthHeaders,
} from './client';
export type { RequestOptions } from './client';
export { describeError } from './describe';
export { readSessionToken, storeSessionToken, readWorkspaceId, storeWorkspaceId } from './stored';
export * as endpoints from './endpoints';
