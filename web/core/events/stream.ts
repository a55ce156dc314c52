// One long-lived request to the event stream, reconnected with back-off until
// stopped or until the service says the session is over.
import { serviceBaseUrl, sessionExpired } from '../api/client';
import { EVENTS_PATH } from '../api/endpoints';
import { readSessionToken, readWorkspaceId } from '../api/stored';
import { FrameReader, type WireEvent } from './framing';

/** Wait before attempt after `failures` failures in a row: 1, 2, 4, 8, then 15 seconds. */
export function backoffMs(failures: number): number {
  return Math.min(15000, 500 * 2 ** failures);
}

export type StopStream = () => void;

export function openEventStream(
  onEvent: (event: WireEvent) => void,
  reconnect: () => void,
  onLink: (online: boolean) => void,
): StopStream {
  const controller = new AbortController();
  const { signal } = controller;
  let failures = 0;

  const sleep = (ms: number) =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, ms);
      signal.addEventListener('abort', () => {
        clearTimeout(timer);
        resolve();
      });
    });

  // Answers true when the stream must end for good (401).
  const connectOnce = async (): Promise<boolean> => {
    const headers: Record<string, string> = {
      authorization: `Bearer ${readSessionToken() ?? ''}`,
    };
    const workspace = readWorkspaceId();
    if (workspace) headers['x-murra-workspace'] = workspace;
    const response = await fetch(serviceBaseUrl + EVENTS_PATH, { headers, signal });
    if (response.status === 401) {
      sessionExpired();
      return true;
    }
    if (response.status < 200 || response.status > 299 || !response.body) {
      await response.body?.cancel().catch(() => {});
      return false;
    }
    onLink(true);
    if (failures > 0) reconnect();
    failures = 0;
    const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
    const frames = new FrameReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return false;
      for (const event of frames.push(value)) {
        if (signal.aborted) return true;
        try {
          onEvent(event);
        } catch {
          // One failing handler must not end the stream.
        }
      }
    }
  };

  void (async () => {
    while (!signal.aborted) {
      try {
        if (await connectOnce()) return;
      } catch {
        // Network error, abort or decoding error: handled as a failed connection below.
      }
      if (signal.aborted) return;
      onLink(false);
      failures += 1;
      await sleep(backoffMs(failures));
    }
  })();

  return () => controller.abort();
}
