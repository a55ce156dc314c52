/** The one error value of every service call and of the sign-in flow. */
export class ApiError extends Error {
  readonly code: string;
  readonly status: number;
  readonly reason: string | undefined;

  constructor(code: string, status: number, message?: string, reason?: string) {
    super(message ?? code);
    this.name = 'ApiError';
    this.code = code;
    this.status = status;
    this.reason = reason;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}
