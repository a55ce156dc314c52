/** The service base URL, compiled in from config/service.env. */
declare const __SERVICE_BASE_URL__: string;
