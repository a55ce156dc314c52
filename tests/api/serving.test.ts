import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud } from '../support/cloud';

let cloud: TestCloud;
let webDir: string;
beforeAll(async () => {
  webDir = mkdtempSync(path.join(tmpdir(), 'murra-web-'));
  mkdirSync(path.join(webDir, 'assets'));
  writeFileSync(path.join(webDir, 'index.html'), '<!doctype html><title>start page</title>');
  writeFileSync(path.join(webDir, 'assets', 'app-1.js'), 'console.log(1)');
  writeFileSync(path.join(webDir, 'manifest.webmanifest'), '{}');
  cloud = await TestCloud.start({ port: 0, webDir, testControl: false });
});
afterAll(async () => {
  await cloud?.dispose();
  rmSync(webDir, { recursive: true, force: true });
});

describe('the front end over the cloud', () => {
  it.each([
    ['/', 'text/html', 'start page'],
    ['/chat/abc', 'text/html', 'start page'],
    ['/auth/done?code=x&state=y', 'text/html', 'start page'],
    ['/team?invite=1', 'text/html', 'start page'],
    ['/%2e%2e/%2e%2e/etc/passwd', 'text/html', 'start page'],
    ['/assets/app-1.js', 'text/javascript', 'console.log(1)'],
    ['/manifest.webmanifest', 'application/manifest+json', '{}'],
  ])('GET %s serves %s', async (p, type, text) => {
    const response = await fetch(cloud.url + p);
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toContain(type);
    expect(await response.text()).toContain(text);
    if (type === 'text/html') {
      const csp = response.headers.get('content-security-policy') ?? '';
      expect(csp).toContain("default-src 'self'");
      expect(csp).toContain("style-src 'self' 'unsafe-inline'");
      expect(csp).toContain('connect-src');
      expect(csp).not.toContain('script-src');
    }
  });

  it.each(['/api/nothing', '/api/bootstrap/x', '/dev/outbox?email=a@b.de', '/dev/accounts'])(
    'keeps the API space to the API: GET %s is a JSON 404',
    async (p) => {
      const response = await fetch(cloud.url + p);
      expect(response.status).toBe(404);
      expect(await response.json()).toEqual({ error: 'not_found' });
    },
  );

  it('has no test control without the switch', async () => {
    const response = await fetch(`${cloud.url}/dev/accounts`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ email: 'a@b.de', name: 'A' }),
    });
    expect(response.status).toBe(404);
  });
});
