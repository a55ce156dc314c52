// Cuts the service's event stream into frames: a frame ends at an empty line,
// its name is the first "event: " line, its payload the "data: " lines joined.
// Only "murra" frames with a JSON object payload are passed on.

/** An event as it comes off the stream: a JSON object that names its type. */
export type WireEvent = { type: string } & Record<string, unknown>;

function parseFrame(frame: string): WireEvent | null {
  let name: string | null = null;
  const data: string[] = [];
  for (const line of frame.split('\n')) {
    if (name === null && line.startsWith('event: ')) name = line.slice(7);
    else if (line.startsWith('data: ')) data.push(line.slice(6));
  }
  const payload = data.join('\n');
  if (name !== 'murra' || payload === '') return null;
  try {
    const value: unknown = JSON.parse(payload);
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
    return value as WireEvent;
  } catch {
    return null;
  }
}

/** Holds the text that has not yet formed a whole frame. */
export class FrameReader {
  private buffer = '';

  /** Appends a decoded chunk and returns the usable events of every frame it completed. */
  push(chunk: string): WireEvent[] {
    this.buffer += chunk;
    const events: WireEvent[] = [];
    let end = this.buffer.indexOf('\n\n');
    while (end !== -1) {
      const event = parseFrame(this.buffer.slice(0, end));
      if (event) events.push(event);
      this.buffer = this.buffer.slice(end + 2);
      end = this.buffer.indexOf('\n\n');
    }
    return events;
  }
}
