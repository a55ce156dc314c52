// The spend meter: how much of the limit is used and in which colour it is drawn.
export type MeterTone = 'ink' | 'warn' | 'danger';

export interface MeterState {
  /** Filled share from 0 to 1. */
  share: number;
  tone: MeterTone;
}

/** Anything spent shows at least this share, so a first cent is visible. */
export const METER_MIN_SHARE = 0.015;
const WARN_RATIO = 0.8;

export function meterState(eur: number, limitEur: number): MeterState {
  const ratio = limitEur > 0 ? eur / limitEur : 1;
  let share = Math.min(ratio, 1);
  if (eur > 0) share = Math.max(share, METER_MIN_SHARE);
  const tone: MeterTone = eur >= limitEur ? 'danger' : ratio >= WARN_RATIO ? 'warn' : 'ink';
  return { share, tone };
}
