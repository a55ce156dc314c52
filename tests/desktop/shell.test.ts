// The real desktop binary: its start page, the content security policy, the compiled-in
// files, the command surface, what happens to links that leave the app, and the service
// address a test build is handed.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { CLOUD_PORT, CLOUD_URL, TestCloud } from '../support/cloud';
import { removeTemporaryHome, withApp, waitFor, type AppSession, type ScriptArg } from './harness';
import { installRecordingBrowser, openedUrls } from './default-browser';

const invokeIn = (app: AppSession, command: string, args: ScriptArg = {}) =>
  app.executeAsync<{ ok?: unknown; __error?: unknown }>(
    `return { ok: await window.__MURRA__.invoke(args[0], args[1]) };`,
    command,
    args,
  );

type Face = { inSheet: boolean; width: number; height: number };

// The module bundle ran: the element the app renders into has content.
const rendered =
  'document.querySelector("body > div") && document.querySelector("body > div").childElementCount > 0';

describe('desktop shell', () => {
  it('renders the compiled-in start page under the content security policy', async () => {
    await withApp(async (app) => {
      expect(await app.url()).toMatch(/^murra:\/\/localhost\//);
      expect(await app.execute<string>('return document.title;')).toBe('Orvex Murra');
      // The module bundle ran: the app rendered into its root.
      await app.waitForPage(rendered);
      expect(await app.execute<boolean>('return window.isSecureContext;')).toBe(true);
      expect(await app.execute<string>('return typeof window.__MURRA__.invoke;')).toBe('function');

      // The greeting bots' faces point into the page's symbol sheet, and the drawings resolve.
      const faces = await app.waitForPage<Face[]>(`(() => {
        const uses = [...document.querySelectorAll('.m-bot-avatar use')];
        if (uses.length === 0) return null;
        return uses.map((use) => {
          const box = use.getBBox();
          const target = document.getElementById(use.getAttribute('href').slice(1));
          return { inSheet: target?.parentElement?.id === 'm-symbols', width: box.width, height: box.height };
        });
      })()`);
      expect(faces).toHaveLength(3);
      for (const face of faces) {
        expect(face).toMatchObject({ inSheet: true });
        expect(face.width * face.height).toBeGreaterThan(1000);
      }

      const policy = await app.executeAsync<string>(
        `const r = await fetch('/chat/abc'); return r.headers.get('content-security-policy');`,
      );
      expect(policy).toContain("default-src 'self'");
      expect(policy).not.toContain('script-src');

      // An inline script of the page is refused and reported as a violation.
      const inline = await app.executeAsync<{ ran: boolean; violated: string }>(`
        const violation = new Promise((r) =>
          document.addEventListener('securitypolicyviolation', (e) => r(e.effectiveDirective), { once: true }));
        const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true;';
        document.head.append(script);
        const violated = await Promise.race([violation, new Promise((r) => setTimeout(() => r('none'), 3000))]);
        return { ran: window.__inlineRan === true, violated };`);
      expect(inline.ran).toBe(false);
      expect(inline.violated).toMatch(/script-src|default-src/);
    });
  });

  it('serves the start page for client routes and missing files', async () => {
    await withApp(async (app) => {
      const start = await app.executeAsync<string>(`return await (await fetch('/')).text();`);
      expect(start).toContain('<script type="module"');
      const cases = ['/chat/abc', '/assets/missing.js'];
      for (const path of cases) {
        const served = await app.executeAsync<{ status: number; type: string; body: string }>(
          `const r = await fetch(args[0]);
           return { status: r.status, type: r.headers.get('content-type'), body: await r.text() };`,
          path,
        );
        expect(served.status, path).toBe(200);
        expect(served.type, path).toContain('text/html');
        expect(served.body, path).toBe(start);
      }
      await app.driver.navigateTo('murra://localhost/chat/abc');
      await app.waitForPage(rendered);
      expect(await app.url()).toMatch(/^murra:\/\/localhost\//);
      expect(await app.execute<string>('return document.title;')).toBe('Orvex Murra');
    });
  });

  it('answers commands: an unknown name rejects with a string, install_engine with its Failure', async () => {
    await withApp(async (app) => {
      const unknown = await invokeIn(app, 'format_disk');
      expect(typeof unknown.__error).toBe('string');
      expect(unknown.__error).toContain('format_disk');

      const install = await invokeIn(app, 'runner_install_engine');
      expect(install.__error).toEqual({ code: 'no_installer', detail: '' });
      const raw = await app.executeAsync<string>(
        `try { await window.__MURRA__.invoke('runner_install_engine', {}); return 'resolved'; }
         catch (e) { return JSON.stringify(e); }`,
      );
      expect(raw).toBe('{"code":"no_installer","detail":""}');
    });
  });

  it('opens links that leave the app in the default browser, never in the window', async () => {
    let record = '';
    await withApp(
      async (app) => {
        await app.execute(`
          for (const [id, href, target] of [
            ['blank', 'https://example.com/blank', '_blank'],
            ['plain', 'https://example.com/plain', ''],
            ['mail', 'mailto:team@example.com', '_blank'],
            ['other', 'http://example.com/other', '_blank'],
          ]) {
            const a = document.createElement('a');
            a.id = id; a.href = href; a.textContent = id;
            if (target) a.target = target;
            a.style.cssText = 'display:block;position:fixed;left:20px;z-index:2147483647;background:#fff;font-size:30px;top:' +
              (40 + 60 * document.querySelectorAll('a[id]').length) + 'px';
            document.body.append(a);
          }`);
        const click = async (id: string) => {
          const element = await app.driver.findElement('css selector', `#${id}`);
          await app.driver.elementClick(Object.values(element)[0] as string);
        };
        const start = await app.url();

        await click('blank');
        await waitFor(() => openedUrls(record).includes('https://example.com/blank'), {
          what: 'the _blank link in the browser',
        });
        // A plain click on a link out of the app goes to the browser too.
        await click('plain');
        await waitFor(() => openedUrls(record).includes('https://example.com/plain'), {
          what: 'the plain link in the browser',
        });
        // Outside the opener's scope: refused, and the window stays where it is.
        await click('mail');
        await click('other');
        await new Promise((r) => setTimeout(r, 1500));
        expect(await app.url()).toBe(start);
        expect(openedUrls(record)).toEqual([
          'https://example.com/blank',
          'https://example.com/plain',
        ]);

        const refused = await app.executeAsync<{ __error?: unknown; ok?: unknown }>(
          `return { ok: await window.__MURRA__.openUrl('tel:+49301234567') };`,
        );
        expect(typeof refused.__error).toBe('string');
        const allowed = await app.executeAsync<{ __error?: unknown; ok?: unknown }>(
          `return { ok: await window.__MURRA__.openUrl('http://127.0.0.1:8787/auth/x') };`,
        );
        expect(allowed).toEqual({ ok: null });
        await waitFor(() => openedUrls(record).includes('http://127.0.0.1:8787/auth/x'), {
          what: 'the local service address in the browser',
        });
      },
      { prepareHome: (home) => (record = installRecordingBrowser(home)) },
    );
  });

  it('talks to the service address it is handed: page, security policy and opener follow it', async () => {
    // The harness hands the app CLOUD_URL (the test builds' switch, under automation only).
    const cloud = await TestCloud.start({ port: CLOUD_PORT });
    let record = '';
    try {
      await withApp(
        async (app) => {
          await app.waitForPage(rendered);
          expect(await app.execute<string>('return window.__MURRA__.serviceUrl;')).toBe(CLOUD_URL);
          const policy = await app.executeAsync<string>(
            `const r = await fetch('/'); return r.headers.get('content-security-policy');`,
          );
          expect(policy).toMatch(new RegExp(`connect-src [^;]*${CLOUD_URL.replace(/\./g, '\\.')}`));
          // The page reaches that cloud (the policy lets it connect, the cloud allows the origin).
          const config = await app.executeAsync<{ registerUrl?: string }>(
            `return await (await fetch(args[0] + '/auth/config')).json();`,
            CLOUD_URL,
          );
          expect(config.registerUrl).toBe(`${CLOUD_URL}/auth/register`);

          const open = (url: string) =>
            app.executeAsync<{ __error?: unknown; ok?: unknown }>(
              `return { ok: await window.__MURRA__.openUrl(args[0]) };`,
              url,
            );
          expect(await open(`${CLOUD_URL}/auth/login?login=x`)).toEqual({ ok: null });
          const otherPort = CLOUD_PORT === 8788 ? 8789 : 8788;
          expect(typeof (await open(`http://127.0.0.1:${otherPort}/`)).__error).toBe('string');
          await waitFor(() => openedUrls(record).includes(`${CLOUD_URL}/auth/login?login=x`), {
            what: 'the handed service address in the browser',
          });
          expect(openedUrls(record)).toEqual([`${CLOUD_URL}/auth/login?login=x`]);
        },
        { prepareHome: (home) => (record = installRecordingBrowser(home)) },
      );
    } finally {
      await cloud.dispose();
    }
  });

  it("keeps the page's local storage across a restart", async () => {
    const home = mkdtempSync(join(tmpdir(), 'murra-restart-'));
    try {
      await withApp(
        (app) => app.execute('localStorage.setItem("murra.test", "kept"); return null;'),
        { home },
      );
      const kept = await withApp(
        (app) => app.execute<string | null>('return localStorage.getItem("murra.test");'),
        { home },
      );
      expect(kept).toBe('kept');
    } finally {
      removeTemporaryHome(home);
    }
  });
});
