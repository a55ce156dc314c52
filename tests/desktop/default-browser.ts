// Points the desktop's default browser (for http and https addresses) in a temporary HOME
// at a small recorder program, so tests can see what the app handed to the browser.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const desktopFile = 'murra-test-browser.desktop';

/** Installs the recorder as default browser in `home`; answers the file it appends to. */
export function installRecordingBrowser(home: string): string {
  const record = join(home, 'opened-urls.txt');
  const program = join(home, 'record-url.sh');
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(program, 0o755);
  const applications = join(home, '.local/share/applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, desktopFile),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Recording Browser',
      `Exec=${program} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(
    join(home, '.config/mimeapps.list'),
    [
      '[Default Applications]',
      `x-scheme-handler/http=${desktopFile}`,
      `x-scheme-handler/https=${desktopFile}`,
      `x-scheme-handler/mailto=${desktopFile}`,
      '',
    ].join('\n'),
  );
  return record;
}

/** The addresses the recorder has received so far. */
export function openedUrls(record: string): string[] {
  if (!existsSync(record)) return [];
  return readFileSync(record, 'utf8').split('\n').filter(Boolean);
}
