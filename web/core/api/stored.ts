// The two values every service request reads afresh: the session token and the
// current workspace id. Local storage may be missing or refuse access (private
// modes, sandboxed frames); every failure counts as "nothing stored".

const SESSION_KEY = 'murra.session';
const WORKSPACE_KEY = 'murra.workspace';

function read(key: string): string | null {
  try {
    const value = globalThis.localStorage?.getItem(key);
    return value ? value : null;
  } catch {
    return null;
  }
}

function write(key: string, value: string | null | undefined): void {
  try {
    if (value) globalThis.localStorage?.setItem(key, value);
    else globalThis.localStorage?.removeItem(key);
  } catch {
    // Storage refused: the value simply is not kept.
  }
}

export function readSessionToken(): string | null {
  return read(SESSION_KEY);
}

/** Stores the token; an empty or missing token removes the key. */
export function storeSessionToken(token: string | null | undefined): void {
  write(SESSION_KEY, token);
}

export function readWorkspaceId(): string | null {
  return read(WORKSPACE_KEY);
}

export function storeWorkspaceId(id: string | null | undefined): void {
  write(WORKSPACE_KEY, id);
}
