// The desktop binary talks to the service address compiled into it (port 8787 on loopback).
// A test's cloud runs on a free port; this small forwarding server puts it at that address.
import { createServer, request, type Server } from 'node:http';

export const SERVICE_PORT = 8787;

export interface ServiceForward {
  close(): Promise<void>;
}

/**
 * Forwards the service port to `upstreamPort`. Other suites use the service port too: waits
 * for it to become free for up to five minutes.
 */
export async function forwardService(upstreamPort: number): Promise<ServiceForward> {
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
      server.listen(SERVICE_PORT, '127.0.0.1', () => done(true));
    });
  for (let tries = 0; !(await listen()); tries++) {
    if (tries > 300) throw new Error(`port ${SERVICE_PORT} stays in use`);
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
