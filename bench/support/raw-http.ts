// A bare HTTP/1.1 client on a plain socket for the benchmarks: one kept-alive connection, the
// request written in one piece, the answer's first and last byte timed as they arrive, nothing
// decoded or parsed. It reads answers with a content-length only (what the cloud sends for
// everything but event streams), so a client's own work never counts as the server's time.
import net from 'node:net';

export interface RawAnswer {
  status: number;
  /** From writing the request to the first byte of the answer. */
  firstByteMs: number;
  /** From writing the request to the last byte of the body. */
  lastByteMs: number;
  body: Buffer;
}

function request(method: string, path: string, headers: Record<string, string>, body?: Buffer) {
  const lines = [`${method} ${path} HTTP/1.1`, 'host: 127.0.0.1', 'connection: keep-alive'];
  for (const [name, value] of Object.entries(headers)) lines.push(`${name}: ${value}`);
  if (body) lines.push(`content-length: ${body.length}`);
  const head = Buffer.from(`${lines.join('\r\n')}\r\n\r\n`, 'latin1');
  return body ? Buffer.concat([head, body]) : head;
}

export class RawClient {
  private socket: net.Socket | null = null;

  constructor(private readonly port: number) {}

  private async connected(): Promise<net.Socket> {
    if (this.socket && !this.socket.destroyed) return this.socket;
    const socket = net.connect({ port: this.port, host: '127.0.0.1', noDelay: true });
    await new Promise<void>((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('error', reject);
    });
    this.socket = socket;
    return socket;
  }

  async send(
    method: string,
    path: string,
    headers: Record<string, string> = {},
    body?: Buffer,
  ): Promise<RawAnswer> {
    const socket = await this.connected();
    return new Promise<RawAnswer>((resolve, reject) => {
      const chunks: Buffer[] = [];
      let received = 0;
      let firstByteMs = -1;
      let bodyStart = -1;
      let total = -1;
      let status = 0;
      const started = performance.now();
      const onData = (chunk: Buffer) => {
        const at = performance.now();
        if (firstByteMs < 0) firstByteMs = at - started;
        chunks.push(chunk);
        received += chunk.length;
        if (bodyStart < 0) {
          const all = chunks.length === 1 ? chunk : Buffer.concat(chunks);
          const end = all.indexOf('\r\n\r\n');
          if (end < 0) return;
          const head = all.subarray(0, end).toString('latin1');
          status = Number(head.slice(9, 12));
          const length = /\r\ncontent-length:\s*(\d+)/i.exec(head);
          if (!length) {
            finish(new Error(`${method} ${path}: an answer without a content-length`));
            return;
          }
          bodyStart = end + 4;
          total = bodyStart + Number(length[1]);
        }
        if (received >= total) {
          const all = Buffer.concat(chunks);
          finish(null, {
            status,
            firstByteMs,
            lastByteMs: at - started,
            body: all.subarray(bodyStart, total),
          });
        }
      };
      const onClose = () => finish(new Error(`${method} ${path}: the connection closed`));
      const finish = (error: Error | null, answer?: RawAnswer) => {
        socket.off('data', onData);
        socket.off('close', onClose);
        socket.off('error', onClose);
        if (error) reject(error);
        else resolve(answer!);
      };
      socket.on('data', onData);
      socket.once('close', onClose);
      socket.once('error', onClose);
      socket.write(request(method, path, headers, body));
    });
  }

  close(): void {
    this.socket?.destroy();
    this.socket = null;
  }
}

/**
 * An open event stream on a plain socket: every `"sentAt":<ms>` that arrives is handed to
 * `onSentAt` with the moment it arrived. Only the text is scanned (a figure split between two
 * reads is joined first); the chunked framing is never decoded.
 */
export async function rawEventStream(
  port: number,
  path: string,
  headers: Record<string, string>,
  onSentAt: (sentAt: number, arrivedAt: number) => void,
): Promise<net.Socket> {
  const socket = net.connect({ port, host: '127.0.0.1', noDelay: true });
  await new Promise<void>((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('error', reject);
  });
  let tail = '';
  let opened = false;
  await new Promise<void>((resolve, reject) => {
    socket.on('data', (chunk: Buffer) => {
      const arrivedAt = performance.now();
      const text = tail + chunk.toString('latin1');
      if (!opened) {
        opened = true;
        if (!text.startsWith('HTTP/1.1 200'))
          reject(new Error(`stream refused: ${text.slice(0, 40)}`));
        else resolve();
      }
      let last = 0;
      for (const m of text.matchAll(/"sentAt":([0-9.]+)[,}]/g)) {
        onSentAt(Number(m[1]), arrivedAt);
        last = m.index + m[0].length;
      }
      tail = text.slice(Math.max(last, text.length - 40));
    });
    socket.once('error', reject);
    socket.write(request('GET', path, headers));
  });
  socket.on('error', () => undefined);
  return socket;
}
