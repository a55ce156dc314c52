import { describe, expect, it } from 'vitest';
import type { Computer } from '../../core/store/types';
import { failureText, failureWithDetail, normalizeFailure } from './failures';
import {
  clickPoint,
  commandText,
  detailLine,
  isConnected,
  lastSeenText,
  markerPieces,
  nodeCommand,
  parseBuildStep,
  removeBody,
  shortAddress,
  withScheme,
} from './rules';
import { say } from './texts';

const NOW = Date.parse('2026-03-10T12:00:00Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const MIN = 60_000;

const pc = (extra: Partial<Computer> = {}): Computer => ({
  id: 'pc_aaaaaaaaaaaaaaaaaaaa',
  name: 'Werkbank',
  status: 'online',
  createdBy: 'p1',
  lastSeen: ago(MIN),
  ...extra,
});

describe('last seen', () => {
  it.each([
    [null, 'noch nie verbunden', 'never connected'],
    [ago(1 * MIN), 'gerade eben', 'just now'],
    [ago(2 * MIN), 'vor 2 Minuten', '2 minutes ago'],
    [ago(59 * MIN), 'vor 59 Minuten', '59 minutes ago'],
    [ago(90 * MIN), 'vor 2 Stunden', '2 hours ago'],
    [ago(47 * 60 * MIN), 'vor 47 Stunden', '47 hours ago'],
    [ago(3 * 24 * 60 * MIN), '7. März', '7 Mar'],
  ])('%s reads "%s" / "%s"', (stamp, de, en) => {
    expect(lastSeenText(stamp, 'de', NOW)).toBe(de);
    expect(lastSeenText(stamp, 'en', NOW)).toBe(en);
  });
});

describe('the row', () => {
  it.each([
    [
      pc({
        host: { de: 'Linux-PC', en: 'Linux PC' },
        os: 'Debian 12',
        docker: true,
        cpu: 8,
        ram: '16 GB',
      }),
      false,
      'Linux-PC · Debian 12 · Docker · 8 CPU · 16 GB',
    ],
    [
      pc({ host: { de: 'Laptop', en: 'Laptop' }, os: 'macOS', version: '1.0.0' }),
      false,
      'Laptop · macOS · Node.js',
    ],
    [pc({ host: { de: 'Laptop', en: 'Laptop' }, docker: true }), true, 'auf diesem PC · Docker'],
    [pc({ status: 'offline', lastSeen: null }), false, 'zuletzt noch nie verbunden'],
    [
      pc({ status: 'offline', os: 'Linux', lastSeen: ago(90 * MIN) }),
      false,
      'Linux · zuletzt vor 2 Stunden',
    ],
    [pc(), false, ''],
  ])('detail line %#', (computer, local, line) => {
    expect(detailLine(computer, local, 'de', NOW)).toBe(line);
  });

  it.each([
    [1, 2, 'Hier arbeiten deine Bots: in Docker auf euren eigenen Geräten. 1 von 2 verbunden.'],
    [0, 0, 'Hier arbeiten deine Bots: in Docker auf euren eigenen Geräten.'],
  ])('subtitle with %i of %i', (c, n, text) => {
    expect(say.subtitle(c, n).de).toBe(text);
  });

  it.each([
    [['Ada'], 'Ada kann hier gerade nichts ausführen. Im Chat arbeiten sie weiter.'],
    [['Ada', 'Bo'], 'Ada, Bo können hier gerade nichts ausführen. Im Chat arbeiten sie weiter.'],
  ])('offline note for %j', (names, text) => {
    expect(say.botsIdle(names).de).toBe(text);
  });

  it('the remove confirmation names the bots and, for a local container, its volume', () => {
    const computer = pc();
    expect(removeBody(computer, ['Ada', 'Bo'], true).de).toBe(
      `Der Schlüssel wird ungültig, Ada, Bo verliert den Rechner, und die App entfernt den Container auf diesem PC. Der Arbeitsordner bleibt in Docker erhalten (Volume murra-work-${computer.id}).`,
    );
    expect(removeBody(computer, [], false).en).toBe(
      'The key stops working, and the runner stops. You delete the container and its working folder on the device yourself.',
    );
  });
});

describe('runner failures', () => {
  it.each([
    [
      { code: 'build_failed', detail: 'no network' },
      { code: 'build_failed', detail: 'no network' },
    ],
    [{ code: 'no_engine' }, { code: 'no_engine', detail: '' }],
    [
      { code: 42, detail: 7 },
      { code: '42', detail: '7' },
    ],
    ['thread died', { code: 'failed', detail: 'thread died' }],
    [undefined, { code: 'failed', detail: '' }],
  ])('%j becomes %j', (error, failure) => {
    expect(normalizeFailure(error)).toEqual(failure);
  });

  it.each([
    ['no_installer', 'Hier gibt es kein Installationsprogramm. Lade Docker von der Webseite.'],
    ['url_not_allowed', 'Diese App verbindet Runner nur mit Murra Cloud.'],
    ['toString', 'Das hat nicht geklappt. Versuch es noch einmal.'],
    ['failed', 'Das hat nicht geklappt. Versuch es noch einmal.'],
  ])('%s reads its own text', (code, de) => {
    expect(failureText({ code, detail: '' }).de).toBe(de);
  });

  it('a start failure in a toast carries the engine words after the text', () => {
    const text = failureWithDetail({ code: 'start_failed', detail: ' needs root \n' });
    expect(text.en).toBe(
      'Docker did not start the runner. The output below names the reason. needs root',
    );
  });
});

describe('the remote browser', () => {
  it.each([
    ['example.org/login', 'https://example.org/login'],
    ['  example.org ', 'https://example.org'],
    ['http://127.0.0.1:8123/page', 'http://127.0.0.1:8123/page'],
    ['HTTPS://Example.org', 'HTTPS://Example.org'],
    ['git+ssh://host/x', 'git+ssh://host/x'],
    ['1http://x', 'https://1http://x'],
  ])('the address %j is sent as %j', (typed, sent) => {
    expect(withScheme(typed)).toBe(sent);
  });

  it.each([
    ['https://www.example.org/', 'example.org'],
    ['http://example.org/a/', 'example.org/a'],
    ['https://example.org//', 'example.org/'],
    ['about:blank', 'about:blank'],
    ['https://', ''],
  ])('%s is shown as %j', (url, short) => {
    expect(shortAddress(url)).toBe(short);
  });

  it.each([
    [1, 1, { x: 1279, y: 799 }],
    [0, 0, { x: 0, y: 0 }],
    [0.5, 0.25, { x: 640, y: 200 }],
    [-0.1, 1.2, { x: 0, y: 799 }],
  ])('a click at %f, %f lands on %j', (fx, fy, point) => {
    expect(clickPoint(fx, fy)).toEqual(point);
  });
});

describe('the terminal', () => {
  it.each([
    ['a [TRESOR:API_KEY] b', ['a ', '*[TRESOR:API_KEY]', ' b']],
    ['[TRESOR:X1][TRESOR:Y_2]', ['*[TRESOR:X1]', '*[TRESOR:Y_2]']],
    ['[TRESOR:1ABC] and [TRESOR:A]', ['[TRESOR:1ABC] and [TRESOR:A]']],
    ['[TRESOR:lower]', ['[TRESOR:lower]']],
  ])('%j is cut into %j', (text, pieces) => {
    expect(markerPieces(text).map((p) => (p.marker ? `*${p.text}` : p.text))).toEqual(pieces);
  });

  it.each([
    ['ls -la   ', true, '$ ls -la\n'],
    ['ls -la \t', false, '\n$ ls -la\n'],
  ])('the command %j (first %s) reads %j', (data, first, shown) => {
    expect(commandText(data, first)).toBe(shown);
  });
});

describe('the connect dialog', () => {
  const command = 'MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node runner/runner.mjs';
  it.each([
    [null, command],
    [
      '/opt/app/runner/runner.mjs',
      'MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node "/opt/app/runner/runner.mjs"',
    ],
    [
      '/home/o"d/r.mjs',
      `MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node '/home/o"d/r.mjs'`,
    ],
    [
      "/home/it's $HOME/r.mjs",
      `MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node '/home/it'\\''s $HOME/r.mjs'`,
    ],
    [
      '/a/`id`/r.mjs',
      "MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node '/a/`id`/r.mjs'",
    ],
    [
      'C:\\runner\\r.mjs',
      "MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node 'C:\\runner\\r.mjs'",
    ],
    ['/x/$&/r.mjs', "MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_x node '/x/$&/r.mjs'"],
  ])('with the staged path %j the node command is %s', (path, shown) => {
    expect(nodeCommand(command, path)).toBe(shown);
  });

  it('replaces only the first runner call', () => {
    expect(nodeCommand('node runner/runner.mjs; node runner/runner.mjs', '/s.mjs')).toBe(
      'node "/s.mjs"; node runner/runner.mjs',
    );
  });

  it.each([
    ['#7 [3/9] RUN apt-get install', [3, 9]],
    ['STEP 2/5: FROM debian', [2, 5]],
    ['#12 [7/7] COPY runner.mjs', [7, 7]],
    ['#7 [0/9] x', null],
    ['#7 [5/3] x', null],
    [' #7 [3/9] x', null],
    ['=> #7 [3/9]', null],
    ['#7 [internal] load', null],
    ['STEP 0/5', null],
  ])('%j gives the step %j', (line, step) => {
    expect(parseBuildStep(line)).toEqual(step);
  });

  const since = NOW;
  it.each([
    [pc({ lastSeen: ago(3000) }), true],
    [pc({ lastSeen: ago(5000) }), true],
    [pc({ lastSeen: ago(5001) }), false],
    [pc({ lastSeen: ago(60 * MIN) }), false],
    [pc({ lastSeen: new Date(NOW + 1000).toISOString() }), true],
    [pc({ status: 'offline', lastSeen: ago(0) }), false],
    [pc({ lastSeen: null }), false],
    [undefined, false],
  ])('connected %#: %s', (computer, connected) => {
    expect(isConnected(computer, since)).toBe(connected);
  });
});
