// A new person's first bot in the real desktop binary: sign-in through the loopback bridge
// and the default browser, an own server's key saved from the settings at
// /settings#ai-providers (the request leaves from the app's origin), a research bot made on
// the new-bot screen with the server's model, and its answer streamed into the chat. The
// cloud is reached at the service address through a forwarder that notes each request.
import { existsSync, readFileSync } from 'node:fs';
import { createServer, request, type Server } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLOUD_PORT, CLOUD_URL, TestCloud } from '../support/cloud';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { withApp, type AppSession } from './harness';
import { installSignInAgent } from './signin-agent';

const EMAIL = 'frieda-desk@example.org';
const SERVER_KEY = 'own-server-desk-3';
const REPLY = 'Gern, ich suche drei Quellen mit Link und Datum.';

interface Noted {
  method: string;
  path: string;
  origin: string | undefined;
}

let model: FakeModelServer;
let cloud: TestCloud;
let service: Server;
const noted: Noted[] = [];
let agentLog = '';

function forwardTo(upstreamPort: number): Promise<Server> {
  const server = createServer((req, res) => {
    noted.push({ method: req.method ?? '', path: req.url ?? '', origin: req.headers.origin });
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
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(CLOUD_PORT, '127.0.0.1', () => done(server));
  });
}

beforeAll(async () => {
  model = await startFakeModel({
    keys: [SERVER_KEY],
    models: ['qwen-local', 'llama-local'],
    reply: () => REPLY,
    behaviour: 'slow',
    pieceSize: 4,
    pieceDelayMs: 50,
  });
  // Its pages name the forwarder's address, the one the app knows.
  cloud = await TestCloud.start({
    allowOrigins: ['murra://localhost'],
    args: ['--public-url', CLOUD_URL],
  });
  await cloud.account(EMAIL, 'Frieda Neumann');
  service = await forwardTo(cloud.port);
}, 300_000);
afterAll(async () => {
  if (service) {
    service.closeAllConnections();
    await new Promise((done) => service.close(done));
  }
  await cloud?.dispose();
  await model?.close();
});

async function element(app: AppSession, using: 'css selector' | 'xpath', value: string) {
  const found = await app.waitForPage<boolean>(
    using === 'xpath'
      ? `document.evaluate(${JSON.stringify(value)}, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null`
      : `document.querySelector(${JSON.stringify(value)}) !== null`,
    20000,
  );
  expect(found).toBe(true);
  return Object.values(await app.driver.findElement(using, value))[0] as string;
}

const click = async (app: AppSession, using: 'css selector' | 'xpath', value: string) =>
  app.driver.elementClick(await element(app, using, value));

const type = async (app: AppSession, css: string, text: string) =>
  app.driver.elementSendKeys(await element(app, 'css selector', css), text);

const showsText = (app: AppSession, text: string, timeout = 20000) =>
  app.waitForPage(`document.body.innerText.includes(${JSON.stringify(text)})`, timeout);

describe('a first bot in the desktop app', () => {
  it('signs in, saves a key from the app, creates a research bot and gets an answer', async () => {
    await withApp(
      async (app) => {
        await showsText(app, 'Mit Orvex anmelden');
        await app.execute(
          `[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Mit Orvex anmelden')).click();`,
        );
        await showsText(app, 'Hallo Frieda', 40000).catch((error: unknown) => {
          const seen = existsSync(agentLog) ? readFileSync(agentLog, 'utf8') : '(never ran)';
          throw new Error(
            `${String(error)}\nagent log:\n${seen}\nrequests: ${JSON.stringify(noted)}`,
          );
        });

        // A link into the settings' providers section, followed inside the app.
        await app.execute(
          `history.pushState(null, '', '/settings#ai-providers'); dispatchEvent(new Event('murra:navigate'));`,
        );
        await app
          .waitForPage(`document.getElementById('ai-providers') !== null`, 40000)
          .catch(async (error: unknown) => {
            const shown = await app.execute<string>(
              `return location.href + ' | ' + document.body.innerText.slice(0, 600);`,
            );
            throw new Error(`${String(error)}\npage: ${shown}`);
          });
        await app.waitForPage(
          `(() => { let box = document.getElementById('ai-providers').parentElement;
            while (box && box.scrollTop === 0) box = box.parentElement;
            return (box ? box.scrollTop : 0) > 0; })()`,
          10000,
        );
        await click(app, 'css selector', '#ai-providers option[value="custom"]');
        await type(app, '#ai-providers input[type="url"]', `${model.url}/v1`);
        await type(app, '#ai-providers input[type="password"]', SERVER_KEY);
        await click(app, 'css selector', '#ai-providers button[type="submit"]');
        await showsText(app, 'Eigener Server geprüft: 2 Modelle.');
        const saved = noted.filter((n) => n.method === 'PUT' && n.path === '/api/keys/custom');
        expect(saved.map((n) => n.origin)).toEqual(['murra://localhost']);

        // Murra, then the new-bot screen with the research job and the server's model.
        await click(app, 'css selector', 'nav a[href="/bots"]');
        await showsText(app, 'Deine Murra ist noch leer');
        await click(app, 'css selector', '.m-page-header a[href="/bots/new"]');
        await click(app, 'xpath', `//button[@role='radio' and normalize-space()='Recherche']`);
        await type(app, '.newbot__form input', 'Rika');
        await showsText(
          app,
          'Gerade eingestellt: Claude Opus 5.5 mit eigenem Schlüssel. Der Schlüssel fehlt im Workspace, deshalb antwortet Rika nicht.',
        );
        await click(app, 'css selector', 'input[type="radio"][value="custom/qwen-local"]');
        await click(app, 'xpath', `//button[normalize-space()='Rika erstellen']`);
        await app.waitForPage(`location.pathname.startsWith('/chat/')`, 20000);

        await type(app, 'textarea.ch-composer__input', 'Such mir drei Druckereien.\uE007');
        await app.waitForPage(
          `[...document.querySelectorAll('.ch-row .ch-text')].some((e) => e.textContent === ${JSON.stringify(REPLY)})`,
          30000,
        );
        const created = noted.filter((n) => n.method === 'POST' && n.path === '/api/bots');
        expect(created.map((n) => n.origin)).toEqual(['murra://localhost']);
      },
      { prepareHome: (home) => (agentLog = installSignInAgent(home, EMAIL, CLOUD_URL)) },
    );
  });
});
