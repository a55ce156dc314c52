// A real browser as the desktop's default browser for sign-in tests: a Node program that
// opens the address the app hands over in Debian's Chromium (driven by playwright-core), does
// the person's part on the cloud's pages (e-mail, the code from the outbox, consent), and
// follows the redirect back to the app's loopback listener. On each page it notes the page's
// language, axe-core's findings and any overflow of a 390-pixel-wide window.
import { chmodSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setDefaultBrowser } from './default-browser';

const AGENT = String.raw`#!/usr/bin/env node
import { appendFileSync, readFileSync } from 'node:fs';
const [, , url, log, email, cloud, repo] = process.argv;
const note = (line) => appendFileSync(log, line + '\n');
let browser;
try {
  note('open ' + url);
  const { chromium } = await import(repo + '/node_modules/playwright-core/index.mjs');
  const axe = readFileSync(repo + '/node_modules/axe-core/axe.min.js', 'utf8');
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  // A German browser: the pages' language has to come from the app.
  const page = await browser.newPage({ locale: 'de-DE', viewport: { width: 390, height: 844 } });
  const check = async (name) => {
    await page.evaluate(axe);
    const found = await page.evaluate(async () => ({
      lang: document.documentElement.lang,
      violations: (await window.axe.run()).violations.map((v) => v.id),
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    }));
    note('page ' + JSON.stringify({ name, ...found }));
  };
  await page.goto(url);
  await check('signin');
  await page.fill('#email', email);
  await page.click('button[type=submit]');
  await page.waitForSelector('#code');
  await check('code');
  const mail = await (await fetch(cloud + '/dev/outbox?email=' + encodeURIComponent(email))).json();
  await page.fill('#code', mail.code);
  await page.click('button[type=submit]');
  await page.waitForSelector('button[value=allow]');
  await check('consent');
  const [back] = await Promise.all([
    page.waitForResponse((r) => r.url().includes('/callback?')),
    page.click('button[value=allow]'),
  ]);
  note('back ' + back.url());
  note('callback ' + back.status());
} catch (error) {
  note('error ' + String(error));
} finally {
  await browser?.close();
}
`;

/**
 * Installs Chromium with the agent as the default browser of `home`, signing in as `email` at
 * `cloudUrl`; answers the file it logs its steps to.
 */
export function installChromiumSignInAgent(
  home: string,
  email: string,
  cloudUrl: string,
  repoRoot: string,
): string {
  const log = join(home, 'chromium-agent.log');
  const program = join(home, 'chromium-sign-in-agent.mjs');
  const launcher = join(home, 'chromium-sign-in-agent.sh');
  writeFileSync(program, AGENT);
  writeFileSync(
    launcher,
    `#!/bin/sh\nexec node '${program}' "$1" '${log}' '${email}' '${cloudUrl}' '${repoRoot}'\n`,
  );
  chmodSync(launcher, 0o755);
  setDefaultBrowser(home, 'Chromium sign-in agent', launcher);
  return log;
}

export interface AgentPage {
  name: string;
  lang: string;
  violations: string[];
  overflow: number;
}

/** The pages the agent checked, from its log. */
export function agentPages(logText: string): AgentPage[] {
  return logText
    .split('\n')
    .filter((line) => line.startsWith('page '))
    .map((line) => JSON.parse(line.slice(5)) as AgentPage);
}
