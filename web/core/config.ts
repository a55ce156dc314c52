/** Base URL of the Murra Cloud service this build talks to, without a trailing slash. */
export const SERVICE_BASE_URL: string = __SERVICE_BASE_URL__;
