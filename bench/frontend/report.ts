// How a front-end benchmark states a figure: printed with its goal, the floor measured in the
// same run and their ratio, and appended as one tab-separated line to the table named by
// MURRA_BENCH_TABLE when that is set.
import { appendFileSync } from 'node:fs';

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export function report(
  name: string,
  figureMs: number,
  goalMs: number | null,
  floorMs: number | null,
  note = '',
): void {
  const figure = `${figureMs.toFixed(1)} ms`;
  const goal = goalMs === null ? '' : `${goalMs} ms`;
  const floor = floorMs === null ? '' : `${floorMs.toFixed(1)} ms`;
  const parts = [
    goal && `goal ${goal}`,
    floor && `floor ${floor}, ratio ${(figureMs / (floorMs as number)).toFixed(2)}`,
  ]
    .filter(Boolean)
    .join('; ');
  console.log(`${name}: ${figure}${parts ? ` (${parts})` : ''}${note ? ` ${note}` : ''}`);
  const table = process.env.MURRA_BENCH_TABLE;
  if (table) appendFileSync(table, `${name}\t${figure}\t${goal}\t${floor}\n`);
}

/** The growth from the smallest to the largest size as one line, per doubling. */
export function reportGrowth(
  name: string,
  sizes: readonly number[],
  figures: readonly number[],
): void {
  const steps = figures.slice(1).map((f, i) => (f / figures[i]).toFixed(2));
  const line = `${name} growth per doubling: ${steps.join(', ')} (sizes ${sizes.join(', ')})`;
  console.log(line);
  const table = process.env.MURRA_BENCH_TABLE;
  if (table) appendFileSync(table, `${name} growth per doubling\t${steps.join(', ')}\t\t\n`);
}

/** A count (elements, rows) beside the count of its floor, printed and tabled like a time. */
export function reportCount(
  name: string,
  figure: number,
  unit: string,
  floor: number | null,
): void {
  const ratio = floor ? `; floor ${floor} ${unit}, ratio ${(figure / floor).toFixed(2)}` : '';
  console.log(`${name}: ${figure} ${unit}${ratio ? ` (${ratio.slice(2)})` : ''}`);
  const table = process.env.MURRA_BENCH_TABLE;
  if (table)
    appendFileSync(
      table,
      `${name}\t${figure} ${unit}\t\t${floor === null ? '' : `${floor} ${unit}`}\n`,
    );
}
