// The update offer in the real desktop binary: the service address (CLOUD_URL) is a
// small local server that answers the update endpoint itself and hands every other request
// to a real local cloud, so the app signs in, shows its frame, checks 15 s later and offers
// the release. A failing download turns the banner into its failure form; "Später" hides it.
import { createServer, request, type Server } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, TestCloud, type Account } from '../support/cloud';
import { showSignedIn, waitFor, withApp } from './harness';

// The address the harness hands the app.
const SERVICE_PORT = CLOUD_PORT;
const manifest = {
  version: '0.3.0',
  notes: 'Schnellere Chats und ein aufgeräumtes Menü für alle, die viel mit ihren Bots arbeiten.',
  pub_date: '2026-12-01T10:00:00Z',
  url: `http://127.0.0.1:${SERVICE_PORT}/releases/orvex-murra-0.3.0.tar.gz`,
  signature: 'dW50cnVzdGVkIGNvbW1lbnQ6IG5vdCBhIHJlYWwgc2lnbmF0dXJlCg==',
};

let cloud: TestCloud;
let ada: Account;
let service: Server;
const updateRequests: string[] = [];

function serveInFrontOf(upstreamPort: number): Promise<Server> {
  const server = createServer((req, res) => {
    const path = req.url ?? '/';
    if (path.startsWith('/updates/')) {
      updateRequests.push(path);
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(manifest));
      return;
    }
    if (path.startsWith('/releases/')) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('no such release');
      return;
    }
    const upstream = request(
      { host: '127.0.0.1', port: upstreamPort, method: req.method, path, headers: req.headers },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on('error', () => res.destroy());
    req.pipe(upstream);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(SERVICE_PORT, '127.0.0.1', () => done(server));
  });
}

beforeAll(async () => {
  cloud = await TestCloud.start();
  ada = await cloud.account('ada-update@example.org', 'Ada Lovelace');
  service = await serveInFrontOf(Number(new URL(cloud.url).port));
});
afterAll(async () => {
  service?.closeAllConnections();
  await new Promise((done) => service?.close(done));
  await cloud?.dispose();
});

const bannerText = `(document.querySelector('.mf-banners') || {}).textContent || ''`;

describe('update banner', () => {
  it('offers the release after the first check and hides it on "Später"', async () => {
    await withApp(async (app) => {
      await showSignedIn(app, ada);
      const shownAt = Date.now();
      expect(updateRequests).toEqual([]);

      await app.waitForPage(`${bannerText}.includes('Version 0.3.0 ist bereit.')`, 30000);
      // The first check waits 15 s after the frame shows.
      expect(Date.now() - shownAt).toBeGreaterThan(13000);
      expect(updateRequests).toEqual(['/updates/linux/x86_64/0.2.4']);
      const notes = await app.execute<{ text: string; title: string }>(
        `const n = document.querySelector('.mf-banner__notes'); return { text: n.textContent, title: n.title };`,
      );
      expect(notes).toEqual({ text: manifest.notes, title: manifest.notes });

      // The package cannot be downloaded: the banner says so, and a new check runs at once.
      await app.execute(
        `[...document.querySelectorAll('.mf-banner button')].find((b) => b.textContent === 'Jetzt installieren').click();`,
      );
      await app.waitForPage(
        `${bannerText}.includes('Version 0.3.0 ließ sich nicht installieren.')`,
        30000,
      );
      await waitFor(() => updateRequests.length === 2, {
        what: 'the check after a failed install',
      });
      expect(await app.execute<string>(`return ${bannerText};`)).toContain('Erneut versuchen');

      await app.execute(
        `[...document.querySelectorAll('.mf-banner button')].find((b) => b.textContent === 'Später').click();`,
      );
      await app.waitForPage(`!${bannerText}.includes('0.3.0')`);
      expect(
        await app.execute<number>(`return document.querySelectorAll('.mf-banner').length;`),
      ).toBe(0);
    });
  });
});
