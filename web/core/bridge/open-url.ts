import { scriptBridge } from './script-bridge';

/**
 * Opens an address in the person's default browser. Rejects with a string for addresses
 * the app may not open (anything but https:// and the local service).
 */
export function openUrl(url: string): Promise<void> {
  try {
    return scriptBridge()
      .openUrl(url)
      .then(() => undefined);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}
