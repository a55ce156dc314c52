// GET /api/events read with a plain line reader, as a test sees it: a frame ends at an empty
// line, "event: murra" names it and its "data: " lines carry one JSON object.

export interface StreamEvent {
  type: string;
  [key: string]: unknown;
}

export interface EventStream {
  status: number;
  /** The workspace the cloud opened the stream for (its "x-murra-workspace" answer header). */
  workspaceId: string | null;
  /** Every event parsed so far, in order. */
  events: StreamEvent[];
  /** Raw text received so far (frames and keep-alive comments). */
  raw(): string;
  /** The first event (from the start of the stream) that matches; rejects after timeoutMs. */
  waitFor(match: (event: StreamEvent) => boolean, timeoutMs?: number): Promise<StreamEvent>;
  /** Resolves when the server ends the stream. */
  ended: Promise<void>;
  close(): void;
}

/** Opens the stream with the given request headers; anything but 200 throws. */
export async function openEventStream(
  url: string,
  headers: Record<string, string>,
): Promise<EventStream> {
  const controller = new AbortController();
  const response = await fetch(url, { headers, signal: controller.signal });
  if (response.status !== 200 || !response.body) {
    controller.abort();
    throw new Error(`events: ${response.status}`);
  }
  const body = response.body;
  const events: StreamEvent[] = [];
  const waiters: Array<() => void> = [];
  let raw = '';
  let buffer = '';
  const notify = () => waiters.splice(0).forEach((w) => w());
  const ended = (async () => {
    const decoder = new TextDecoder();
    const reader = body.getReader();
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        const text = decoder.decode(value, { stream: true });
        raw += text;
        buffer += text;
        let end: number;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const lines = frame.split('\n');
          const name = lines.find((l) => l.startsWith('event: '))?.slice(7);
          const data = lines
            .filter((l) => l.startsWith('data: '))
            .map((l) => l.slice(6))
            .join('\n');
          if (name === 'murra' && data) {
            try {
              events.push(JSON.parse(data) as StreamEvent);
            } catch {
              // not JSON: skipped, as the client does
            }
          }
        }
        notify();
      }
    } catch {
      // aborted or dropped
    }
    notify();
  })();
  return {
    status: response.status,
    workspaceId: response.headers.get('x-murra-workspace'),
    events,
    raw: () => raw,
    ended,
    close: () => controller.abort(),
    waitFor(match, timeoutMs = 10000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error(`no matching event; got ${events.map((e) => e.type).join(', ')}`)),
          timeoutMs,
        );
        const check = () => {
          const found = events.find(match);
          if (found) {
            clearTimeout(timer);
            resolve(found);
          } else {
            waiters.push(check);
          }
        };
        check();
      });
    },
  };
}
