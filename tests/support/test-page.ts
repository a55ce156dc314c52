// A small web site on loopback for the runner's browser: a page with a text field at a known
// place (its form sends on Enter), a second page, and a record of every request it served.
import http from 'node:http';
import type { AddressInfo } from 'node:net';

export interface TestPages {
  url: string;
  /** Paths with their query, in the order they were asked for. */
  requests: string[];
  /** The field's values the form sent, in order. */
  echoed: string[];
  close(): Promise<void>;
}

/** Where the page's text field lies, in page pixels (its centre). */
export const FIELD_CENTRE = { x: 250, y: 120 };

const page = (title: string, body: string) =>
  `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title>` +
  '<style>body{margin:0;font:20px sans-serif;background:#fff}' +
  '#field{box-sizing:border-box;position:absolute;left:100px;top:100px;width:300px;height:40px;font-size:20px}' +
  '</style></head><body>' +
  body +
  '</body></html>';

export async function startTestPages(): Promise<TestPages> {
  const requests: string[] = [];
  const echoed: string[] = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://x');
    requests.push(url.pathname + url.search);
    let html: string;
    if (url.pathname === '/') {
      html = page(
        'Testseite',
        '<h1 style="margin:10px">Willkommen auf der Testseite</h1>' +
          '<form action="/echo"><input id="field" name="q" autocomplete="off"></form>' +
          '<a href="/second" style="position:absolute;left:100px;top:200px">Weiter</a>',
      );
    } else if (url.pathname === '/echo') {
      const q = url.searchParams.get('q') ?? '';
      echoed.push(q);
      html = page('Echo', `<p>Angekommen: ${q.length} Zeichen</p>`);
    } else if (url.pathname === '/second') {
      html = page('Zweite Seite', '<p>Die zweite Seite</p>');
    } else {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(html);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    echoed,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** The width and height a JPEG declares in its frame header. */
export function jpegSize(bytes: Uint8Array): { width: number; height: number } | null {
  let at = 2;
  while (at + 9 < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    const length = (bytes[at + 2] << 8) | bytes[at + 3];
    if (marker >= 0xc0 && marker <= 0xc2) {
      return {
        height: (bytes[at + 5] << 8) | bytes[at + 6],
        width: (bytes[at + 7] << 8) | bytes[at + 8],
      };
    }
    at += 2 + length;
  }
  return null;
}
