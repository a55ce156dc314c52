// The loopback floor of the cloud benchmark, run as its own process beside the cloud: a server
// on a plain socket that does no work of its own. It answers bytes it already holds and fans an
// event out to its open streams, so the same raw client timing it measures only what the kernel
// and the client cost.
//   PUT /answer/NAME (body)  keeps the body;  GET /answer/NAME  answers it;
//   GET /events  opens a chunked stream;  POST /event (body)  writes it to every stream.
// Prints its port on stdout once it listens.
import net from 'node:net';

const answers = new Map<string, Buffer>();
const streams = new Set<net.Socket>();

function serve(socket: net.Socket, head: string, body: Buffer) {
  const [method, path] = head.split(' ', 2);
  if (method === 'PUT' && path.startsWith('/answer/')) {
    answers.set(path, Buffer.from(body));
    socket.write('HTTP/1.1 204 No Content\r\ncontent-length: 0\r\n\r\n');
  } else if (method === 'GET' && answers.has(path)) {
    const bytes = answers.get(path)!;
    // The head and the body it holds go out in one gathered write, the body never copied.
    socket.cork();
    socket.write(
      `HTTP/1.1 200 OK\r\ncontent-type: application/json\r\ncontent-length: ${bytes.length}\r\n\r\n`,
    );
    socket.write(bytes);
    socket.uncork();
  } else if (method === 'GET' && path === '/events') {
    streams.add(socket);
    socket.once('close', () => streams.delete(socket));
    socket.write(
      'HTTP/1.1 200 OK\r\ncontent-type: text/event-stream\r\ntransfer-encoding: chunked\r\n\r\n',
    );
  } else if (method === 'POST' && path === '/event') {
    const frame = `event: murra\ndata: ${body.toString('utf8')}\n\n`;
    const chunk = Buffer.from(`${Buffer.byteLength(frame).toString(16)}\r\n${frame}\r\n`);
    for (const stream of streams) stream.write(chunk);
    socket.write('HTTP/1.1 204 No Content\r\ncontent-length: 0\r\n\r\n');
  } else {
    socket.write('HTTP/1.1 404 Not Found\r\ncontent-length: 0\r\n\r\n');
  }
}

const server = net.createServer({ noDelay: true }, (socket) => {
  let pending: Buffer = Buffer.alloc(0);
  socket.on('error', () => undefined);
  socket.on('data', (chunk: Buffer) => {
    pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
    for (;;) {
      const end = pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      const head = pending.subarray(0, end).toString('latin1');
      const length = Number(/\r\ncontent-length:\s*(\d+)/i.exec(head)?.[1] ?? 0);
      if (pending.length < end + 4 + length) return;
      serve(socket, head, pending.subarray(end + 4, end + 4 + length));
      pending = pending.subarray(end + 4 + length);
    }
  });
});
server.listen(0, '127.0.0.1', () => {
  const address = server.address();
  console.log(typeof address === 'object' && address ? address.port : 0);
});
