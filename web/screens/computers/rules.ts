// Pure rules of the computer screens: what a row says, what the terminal and the remote
// browser show, and the commands the connect dialog hands out.
import type { Bilingual, Lang } from '../../core/text';
import type { Computer } from '../../core/store/types';
import { texts } from './texts';

/** How long ago the runner was last heard from, in the person's language. */
export function lastSeenText(lastSeen: string | null | undefined, lang: Lang, now: number): string {
  if (!lastSeen) return texts.neverConnected[lang];
  const then = Date.parse(lastSeen);
  if (Number.isNaN(then)) return texts.neverConnected[lang];
  const minutes = Math.round((now - then) / 60000);
  if (minutes < 2) return texts.justNow[lang];
  if (minutes < 60) return lang === 'de' ? `vor ${minutes} Minuten` : `${minutes} minutes ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 48) return lang === 'de' ? `vor ${hours} Stunden` : `${hours} hours ago`;
  return new Date(then).toLocaleDateString(lang === 'de' ? 'de-DE' : 'en-GB', {
    day: 'numeric',
    month: 'short',
  });
}

/** The row's detail line; empty when there is nothing to say. */
export function detailLine(computer: Computer, local: boolean, lang: Lang, now: number): string {
  const items = [
    local ? texts.onThisPc[lang] : (computer.host?.[lang] ?? ''),
    computer.os ?? '',
    computer.docker ? 'Docker' : computer.version ? 'Node.js' : '',
    computer.cpu ? `${computer.cpu} CPU` : '',
    computer.ram ?? '',
  ].filter((item) => item !== '');
  let line = items.join(' · ');
  if (computer.status === 'offline') {
    const seen = `${texts.lastSeen[lang]} ${lastSeenText(computer.lastSeen, lang, now)}`;
    line = line ? `${line} · ${seen}` : seen;
  }
  return line;
}

export function removeBody(
  computer: Computer,
  botNames: readonly string[],
  local: boolean,
): Bilingual {
  const bots = botNames.length
    ? {
        de: `${botNames.join(', ')} verliert den Rechner, `,
        en: `${botNames.join(', ')} loses the computer, `,
      }
    : { de: '', en: '' };
  return local
    ? {
        de: `Der Schlüssel wird ungültig, ${bots.de}und die App entfernt den Container auf diesem PC. Der Arbeitsordner bleibt in Docker erhalten (Volume murra-work-${computer.id}).`,
        en: `The key stops working, ${bots.en}and the app removes the container on this PC. The working folder stays in Docker (volume murra-work-${computer.id}).`,
      }
    : {
        de: `Der Schlüssel wird ungültig, ${bots.de}und der Runner hört auf. Den Container und seinen Arbeitsordner löschst du auf dem Gerät selbst.`,
        en: `The key stops working, ${bots.en}and the runner stops. You delete the container and its working folder on the device yourself.`,
      };
}

/** "Podman" when the engine status names podman, else "Docker". */
export function engineName(status: { engine?: string | null } | null | undefined): string {
  return status?.engine === 'podman' ? 'Podman' : 'Docker';
}

// ---- remote browser ----------------------------------------------------------------------

export const PAGE_WIDTH = 1280;
export const PAGE_HEIGHT = 800;

/** The address without its scheme, a leading "www." and one trailing "/". */
export function shortAddress(url: string): string {
  return url
    .replace(/^https?:\/\//i, '')
    .replace(/^www\./i, '')
    .replace(/\/$/, '');
}

/** What the address bar sends: "https://" in front unless the text names its own scheme. */
export function withScheme(input: string): string {
  const url = input.trim();
  return /^[a-z][a-z0-9+.-]*:\/\//i.test(url) ? url : `https://${url}`;
}

const clamp = (value: number, max: number) => Math.min(max, Math.max(0, value));

/** A click at fractions of the picture, in the remote page's pixels. */
export function clickPoint(fx: number, fy: number): { x: number; y: number } {
  return {
    x: clamp(Math.round(fx * PAGE_WIDTH), PAGE_WIDTH - 1),
    y: clamp(Math.round(fy * PAGE_HEIGHT), PAGE_HEIGHT - 1),
  };
}

/** The part of a display name before the first space. */
export const firstName = (name: string): string => name.split(' ')[0] ?? '';

// ---- terminal ----------------------------------------------------------------------------

export type Piece = { readonly marker: boolean; readonly text: string };

const MARKER = /\[TRESOR:[A-Z][A-Z0-9_]{1,63}\]/g;

/** Output text cut into plain pieces and vault markers. */
export function markerPieces(text: string): Piece[] {
  const pieces: Piece[] = [];
  let at = 0;
  for (const match of text.matchAll(MARKER)) {
    const start = match.index ?? 0;
    if (start > at) pieces.push({ marker: false, text: text.slice(at, start) });
    pieces.push({ marker: true, text: match[0] });
    at = start + match[0].length;
  }
  if (at < text.length) pieces.push({ marker: false, text: text.slice(at) });
  return pieces;
}

/** Whether a line is error output. */
export const isErrorStream = (stream: string): boolean => stream === 'err';

/** A command line as the terminal shows it. */
export function commandText(data: string, first: boolean): string {
  return `${first ? '' : '\n'}$ ${data.trimEnd()}\n`;
}

// ---- connect dialog ----------------------------------------------------------------------

const RUNNER_CALL = 'node runner/runner.mjs';

/** A path as one shell word: double quotes, or single quotes when it holds `"`, `$`, ``` ` ``` or `\`. */
export function quotePath(path: string): string {
  if (!/["$`\\]/.test(path)) return `"${path}"`;
  return `'${path.replace(/'/g, `'\\''`)}'`;
}

/** The service's node command with the staged runner script in place of the relative one. */
export function nodeCommand(command: string, stagedPath: string | null): string {
  if (!stagedPath || !command.includes(RUNNER_CALL)) return command;
  return command.replace(RUNNER_CALL, () => `node ${quotePath(stagedPath)}`);
}

/** How early a first contact may be, against the local clock, and still count. */
export const CONTACT_TOLERANCE_MS = 5000;

export function isConnected(computer: Computer | undefined, since: number): boolean {
  if (!computer || computer.status !== 'online' || !computer.lastSeen) return false;
  const seen = Date.parse(computer.lastSeen);
  return !Number.isNaN(seen) && seen >= since - CONTACT_TOLERANCE_MS;
}

/** A docker or podman progress line's step and total. */
export function parseBuildStep(line: string): [number, number] | null {
  const match = /^(?:#\d+ \[(\d+)\/(\d+)\]|STEP (\d+)\/(\d+))/.exec(line);
  if (!match) return null;
  const n = Number(match[1] ?? match[3]);
  const m = Number(match[2] ?? match[4]);
  return n > 0 && n <= m ? [n, m] : null;
}
