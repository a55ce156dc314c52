// Which AI-spend warning the frame shows, from the workspace's spend summary.
// "near" can be hidden by the person for the life of the frame; "over" cannot.

import type { Spend } from '../store/types';

export type SpendSummary = Spend;

export type SpendLevel = 'near' | 'over';

export type SpendBanner =
  { level: 'over' } | { level: 'near'; percent: number; eur: number; limitEur: number };

const NEAR_RATIO = 0.8;

export function spendBanner(
  spend: SpendSummary | null,
  hidden: SpendLevel | null,
): SpendBanner | null {
  if (!spend || spend.limitEur === null || !(spend.limitEur > 0)) return null;
  const ratio = spend.eur / spend.limitEur;
  const over = spend.ok === false || ratio >= 1;
  if (!(ratio >= NEAR_RATIO)) return null;
  const level: SpendLevel = over ? 'over' : 'near';
  if (hidden === level) return null;
  if (level === 'over') return { level };
  // eur * 100 / limit keeps one rounding step fewer than ratio * 100.
  const percent = Math.floor((spend.eur * 100) / spend.limitEur);
  return { level, percent, eur: spend.eur, limitEur: spend.limitEur };
}
