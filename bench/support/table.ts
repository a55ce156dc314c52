// One benchmark figure, printed as "name: figure (goal G; floor F, ratio R)" and, when
// MURRA_BENCH_TABLE names a file (scripts/bench sets it), appended to it as one tab-separated
// line "name, figure, goal, floor" for the table printed at the end of the run.
import { appendFileSync } from 'node:fs';

export interface Figure {
  name: string;
  figure: string;
  goal?: string;
  floor?: string;
  /** Shown after the figure in the printed line only (sizes, spreads). */
  note?: string;
}

/** "12.3 ms" -> [12.3, "ms"]; undefined when the text is no number with a unit. */
function measure(text: string | undefined): [number, string] | undefined {
  const m = /^(-?[0-9.]+)\s*(.*)$/.exec(text ?? '');
  return m ? [Number(m[1]), m[2]] : undefined;
}

export function ratioText(figure: string, floor: string | undefined): string | undefined {
  const f = measure(figure);
  const b = measure(floor);
  if (!f || !b || f[1] !== b[1] || b[0] === 0) return undefined;
  return `${(f[0] / b[0]).toFixed(2)}x`;
}

export function report({ name, figure, goal, floor, note }: Figure): void {
  const parts: string[] = [];
  if (goal) parts.push(`goal ${goal}`);
  if (floor) {
    const ratio = ratioText(figure, floor);
    parts.push(`floor ${floor}${ratio ? `, ratio ${ratio}` : ''}`);
  }
  const tail = parts.length ? ` (${parts.join('; ')})` : '';
  console.log(`${name}: ${figure}${tail}${note ? ` ${note}` : ''}`);
  const table = process.env.MURRA_BENCH_TABLE;
  if (table) appendFileSync(table, `${[name, figure, goal ?? '', floor ?? ''].join('\t')}\n`);
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
}
