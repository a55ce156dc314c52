// A default browser for desktop sign-in tests: a small Node program that does the person's
// part on the cloud's sign-in pages (e-mail, the code from the outbox, consent) and follows
// the redirect back to the app's loopback listener.
import { chmodSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setDefaultBrowser } from './default-browser';

// The browser's part, as a Node program the desktop opens for https and http addresses.
const AGENT = String.raw`#!/usr/bin/env node
import { appendFileSync, existsSync, readFileSync } from 'node:fs';
const [, , url, log, email, cloud, accessList] = process.argv;
const note = (line) => appendFileSync(log, line + '\n');
// The access chosen on the consent page: this run's entry of the list, else (past its end)
// the page's preselected choice, as a person who just clicks "Erlauben".
const runs = existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((l) => l.startsWith('open ')).length : 0;
const chooseAccess = (html) => {
  const offered = [...html.matchAll(/name="access" value="([^"]*)"( checked)?/g)];
  const wanted = (accessList || '').split(',').filter(Boolean);
  const pick = wanted[runs];
  if (pick) return offered.some((o) => o[1] === pick) ? pick : 'not offered: ' + pick;
  return (offered.find((o) => o[2]) || [])[1] || '';
};
const hidden = (html, name) => (html.match(new RegExp('name="' + name + '" value="([^"]*)"')) || [])[1] || '';
const post = (path, fields) => fetch(cloud + path, {
  method: 'POST',
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  body: new URLSearchParams(fields).toString(),
  redirect: 'manual',
});
try {
  note('open ' + url);
  const form = await (await fetch(url)).text();
  const login = hidden(form, 'login');
  const codeForm = await post('/auth/login', { login, lang: 'de', email });
  note('login ' + codeForm.status);
  const mail = await (await fetch(cloud + '/dev/outbox?email=' + encodeURIComponent(email))).json();
  const consentPage = await (await post('/auth/code', { login, lang: 'de', code: mail.code })).text();
  const consent = hidden(consentPage, 'consent');
  const access = chooseAccess(consentPage);
  note('access ' + access);
  const answer = await post('/auth/consent', { login, lang: 'de', consent, access, decision: 'allow' });
  const back = answer.headers.get('location');
  note('back ' + back);
  const done = await fetch(back);
  note('callback ' + done.status);
} catch (error) {
  note('error ' + String(error));
}
`;

/**
 * Installs the agent as the default browser of `home`, signing in as `email` at `cloudUrl`;
 * answers the file it logs its steps to. `access` names the consent page's choice for the
 * first sign-ins in turn ("read", "read_write"); later ones keep the page's preselected choice.
 */
export function installSignInAgent(
  home: string,
  email: string,
  cloudUrl: string,
  access: readonly string[] = [],
): string {
  const log = join(home, 'agent.log');
  const program = join(home, 'sign-in-agent.mjs');
  const launcher = join(home, 'sign-in-agent.sh');
  writeFileSync(program, AGENT);
  writeFileSync(
    launcher,
    `#!/bin/sh\nexec node '${program}' "$1" '${log}' '${email}' '${cloudUrl}' '${access.join(',')}'\n`,
  );
  chmodSync(launcher, 0o755);
  setDefaultBrowser(home, 'Sign-in agent', launcher);
  return log;
}
