// The browser build at any address: a cloud on a port of its own serves the front end, which
// talks to that same origin (requests, service worker, manifest); and behind a TLS reverse
// proxy, with --public-url naming the proxy, a new person signs in through the cloud's pages
// and returns to the app at the public address.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, TestCloud } from '../support/cloud';
import {
  openBrowser,
  presetSession,
  signUpToConsent,
  webDist,
  type BrowserSession,
} from './harness';

let session: BrowserSession | undefined;
afterEach(async () => {
  await session?.close();
  session = undefined;
});

/** Every address the page asked for, and the page's own view of its service worker. */
async function openAndRecord(browser: BrowserSession, url: string) {
  const requested: string[] = [];
  browser.page.on('request', (r) => requested.push(r.url()));
  await browser.page.goto(url);
  return requested;
}

describe('a cloud on a port of its own', () => {
  let cloud: TestCloud;
  beforeAll(async () => {
    cloud = await TestCloud.start({ webDir: webDist });
  });
  afterAll(() => cloud?.dispose());

  it('serves a front end that reaches its own cloud, installable from that origin', async () => {
    expect(cloud.port).not.toBe(CLOUD_PORT);
    expect(cloud.port).not.toBe(8787);
    const ada = await cloud.account('ada-port@example.org', 'Ada Port');
    session = await openBrowser();
    await presetSession(session.context, ada.token);
    const requested = await openAndRecord(session, `${cloud.url}/`);
    await session.page.getByRole('heading', { name: 'Hallo Ada' }).waitFor({ timeout: 20000 });

    const worker = await session.page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const manifest = document.querySelector<HTMLLinkElement>('link[rel="manifest"]')?.href;
      return { scope: registration.scope, script: registration.active?.scriptURL, manifest };
    });
    expect(worker).toEqual({
      scope: `${cloud.url}/`,
      script: `${cloud.url}/sw.js`,
      manifest: `${cloud.url}/manifest.webmanifest`,
    });
    const manifest = (await (await fetch(worker.manifest ?? '')).json()) as Record<string, string>;
    expect(new URL(manifest.start_url, worker.manifest).href).toBe(`${cloud.url}/`);

    expect(requested.some((url) => url === `${cloud.url}/api/bootstrap`)).toBe(true);
    const elsewhere = requested.filter(
      (url) => !url.startsWith(`${cloud.url}/`) && !url.startsWith('data:'),
    );
    expect(elsewhere).toEqual([]);
  });
});

describe('a cloud behind a TLS reverse proxy', () => {
  let cloud: TestCloud;
  let proxy: Server;
  let publicUrl: string;
  let certs: string;

  beforeAll(async () => {
    certs = mkdtempSync(join(tmpdir(), 'murra-proxy-'));
    execFileSync(
      'openssl',
      [
        'req',
        '-x509',
        '-newkey',
        'ec',
        '-pkeyopt',
        'ec_paramgen_curve:prime256v1',
        '-nodes',
        '-keyout',
        join(certs, 'key.pem'),
        '-out',
        join(certs, 'cert.pem'),
        '-days',
        '1',
        '-subj',
        '/CN=localhost',
        '-addext',
        'subjectAltName=DNS:localhost',
      ],
      { stdio: 'ignore' },
    );
    // The proxy takes TLS and hands every request on as plain HTTP, as a team's proxy would.
    let upstreamPort = 0;
    proxy = createServer(
      {
        key: readFileSync(join(certs, 'key.pem')),
        cert: readFileSync(join(certs, 'cert.pem')),
      },
      (req, res) => {
        const upstream = request(
          {
            host: '127.0.0.1',
            port: upstreamPort,
            method: req.method,
            path: req.url,
            headers: { ...req.headers, 'x-forwarded-proto': 'https' },
          },
          (answer) => {
            res.writeHead(answer.statusCode ?? 502, answer.headers);
            answer.pipe(res);
          },
        );
        upstream.on('error', () => res.destroy());
        req.pipe(upstream);
      },
    );
    const proxyPort = await new Promise<number>((done) =>
      proxy.listen(0, '127.0.0.1', () => {
        const address = proxy.address();
        done(typeof address === 'object' && address ? address.port : 0);
      }),
    );
    publicUrl = `https://localhost:${proxyPort}`;
    cloud = await TestCloud.start({ webDir: webDist, args: ['--public-url', publicUrl] });
    upstreamPort = cloud.port;
  });
  afterAll(async () => {
    proxy?.closeAllConnections();
    await new Promise((done) => proxy?.close(done));
    await cloud?.dispose();
    if (certs) rmSync(certs, { recursive: true, force: true });
  });

  it('writes its links with the public address, and a browser sign-in ends back there', async () => {
    const config = await cloud.call(null, 'GET', '/auth/config');
    expect(config.body).toMatchObject({
      hubUrl: `${publicUrl}/hub`,
      registerUrl: `${publicUrl}/auth/register`,
    });

    session = await openBrowser(['--ignore-certificate-errors']);
    const { page } = session;
    const requested = await openAndRecord(session, `${publicUrl}/`);
    await signUpToConsent(page, cloud, 'tls-proxy@example.org', 'Tilde Proxy');
    expect(new URL(page.url()).origin).toBe(publicUrl);
    await page.getByRole('button', { name: 'Erlauben' }).click();
    await page.getByRole('heading', { name: 'Hallo Tilde' }).waitFor({ timeout: 20000 });
    expect(new URL(page.url()).origin).toBe(publicUrl);

    const elsewhere = requested.filter(
      (url) => !url.startsWith(`${publicUrl}/`) && !url.startsWith('data:'),
    );
    expect(elsewhere).toEqual([]);
    // Served over TLS, the page is a secure context and installable there.
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    expect(scope).toBe(`${publicUrl}/`);
  });
});
