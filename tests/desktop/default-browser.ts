// Points the desktop's default browser (for http and https addresses) in a temporary HOME
// at a small recorder program, so tests can see what the app handed to the browser.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/**
 * Makes `program` the desktop's default handler of http, https and mailto addresses in
 * `home`, as a desktop entry named `name` (the address is its first argument).
 */
export function setDefaultBrowser(home: string, name: string, program: string): void {
  const desktopFile = `murra-test-${name.toLowerCase().replace(/[^a-z0-9]+/g, '-')}.desktop`;
  const schemes = ['http', 'https', 'mailto'];
  const applications = join(home, '.local/share/applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, desktopFile),
    [
      '[Desktop Entry]',
      'Type=Application',
      `Name=${name}`,
      `Exec=${program} %u`,
      `MimeType=${schemes.map((scheme) => `x-scheme-handler/${scheme};`).join('')}`,
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(
    join(home, '.config/mimeapps.list'),
    [
      '[Default Applications]',
      ...schemes.map((scheme) => `x-scheme-handler/${scheme}=${desktopFile}`),
      '',
    ].join('\n'),
  );
}

/** Installs the recorder as default browser in `home`; answers the file it appends to. */
export function installRecordingBrowser(home: string): string {
  const record = join(home, 'opened-urls.txt');
  const program = join(home, 'record-url.sh');
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(program, 0o755);
  setDefaultBrowser(home, 'Recording Browser', program);
  return record;
}

/** The addresses the recorder has received so far. */
export function openedUrls(record: string): string[] {
  if (!existsSync(record)) return [];
  return readFileSync(record, 'utf8').split('\n').filter(Boolean);
}
