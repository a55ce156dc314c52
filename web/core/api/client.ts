// The one way the front end talks JSON to Murra Cloud: base URL, headers,
// error values and the reaction to an expired session live here only.
import { SERVICE_BASE_URL } from '../config';
import { ApiError } from './error';
import { readSessionToken, readWorkspaceId, storeSessionToken } from './stored';

/** The service origin, trailing slashes cut once. */
export const serviceBaseUrl: string = SERVICE_BASE_URL.replace(/\/+$/, '');

let sessionExpiredHook: () => void = () => {};

/** Installed once at start; runs when the service answers 401 to a request that carried a token. */
export function setSessionExpiredHook(hook: () => void): void {
  sessionExpiredHook = hook;
}

/** Called by the few requests that bypass `callService` but share its 401 reaction. */
export function sessionExpired(): void {
  storeSessionToken(null);
  sessionExpiredHook();
}

export type RequestOptions = RequestInit;

/** Request options for a method, with the body serialised as JSON only when one is given. */
export function jsonRequest(method: string, body?: unknown): RequestOptions {
  return body === undefined ? { method } : { method, body: JSON.stringify(body) };
}

/** Standard URI component encoding for path pieces taken from records. */
export function pathPiece(value: string | number): string {
  return encodeURIComponent(String(value));
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Only the session and workspace headers, for the requests that bypass `callService`. */
export function readAuthHeaders(): Record<string, string> {
  const headers: Record<string, string> = {};
  const token = readSessionToken();
  const workspace = readWorkspaceId();
  if (token) headers.authorization = `Bearer ${token}`;
  if (workspace) headers['x-murra-workspace'] = workspace;
  return headers;
}

/**
 * Performs a request against the service and resolves to the parsed JSON answer
 * (null when the body is empty or not JSON). Rejects with an `ApiError`.
 */
export async function callService<T = unknown>(
  path: string,
  options: RequestOptions = {},
): Promise<T> {
  const token = readSessionToken();
  const workspace = readWorkspaceId();
  // Later entries win, so a caller's own content type (audio uploads) replaces the JSON one.
  const headers = new Headers();
  if (options.body !== undefined && options.body !== null)
    headers.set('content-type', 'application/json');
  if (token) headers.set('authorization', `Bearer ${token}`);
  if (workspace) headers.set('x-murra-workspace', workspace);
  new Headers(options.headers).forEach((value, name) => headers.set(name, value));

  let response: Response;
  try {
    response = await fetch(serviceBaseUrl + path, { ...options, headers });
  } catch {
    throw new ApiError('unreachable', 0);
  }

  let answer: unknown = null;
  try {
    const text = await response.text();
    answer = text ? JSON.parse(text) : null;
  } catch {
    answer = null;
  }

  if (response.status === 401 && token) sessionExpired();

  if (response.status < 200 || response.status > 299) {
    const body = isRecord(answer) ? answer : {};
    const code = typeof body.error === 'string' && body.error ? body.error : 'failed';
    const message = typeof body.message === 'string' && body.message ? body.message : undefined;
    const reason = typeof body.reason === 'string' ? body.reason : undefined;
    throw new ApiError(code, response.status, message, reason);
  }
  return answer as T;
}
