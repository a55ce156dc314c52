// The desktop app talks to CLOUD_URL (the harness hands it over through the app's test-only
// service switch). A test whose cloud runs on another port, or whose service is a small server
// in front of a cloud, puts it at that address with this forwarding server.
import { createServer, request, type Server } from 'node:http';
import { CLOUD_PORT } from '../support/cloud';

/** The port the app under test talks to. */
export const SERVICE_PORT = CLOUD_PORT;

export interface ServiceForward {
  close(): Promise<void>;
}

/**
 * Forwards `listenPort` (default: the service port) to `upstreamPort`. Should the port be
 * taken (an installed app's fixed 8787, say, held by `make run`), waits for it for up to five
 * minutes.
 */
export async function forwardService(
  upstreamPort: number,
  listenPort: number = SERVICE_PORT,
): Promise<ServiceForward> {
  const server: Server = createServer((req, res) => {
    const upstream = request(
      {
        host: '127.0.0.1',
        port: upstreamPort,
        method: req.method,
        path: req.url ?? '/',
        headers: req.headers,
      },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on('error', () => res.destroy());
    req.pipe(upstream);
  });
  const listen = () =>
    new Promise<boolean>((done) => {
      server.once('error', () => done(false));
      server.listen(listenPort, '127.0.0.1', () => done(true));
    });
  for (let tries = 0; !(await listen()); tries++) {
    if (tries > 300) throw new Error(`port ${listenPort} stays in use`);
    await new Promise((r) => setTimeout(r, 1000));
  }
  return {
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
