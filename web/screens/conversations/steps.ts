// Work steps in groups: a sub-step belongs to the nearest step before it.
import type { Step } from '../../core/store/types';

export interface StepGroup {
  readonly head: Step;
  readonly subs: readonly Step[];
}

export function groupSteps(steps: readonly Step[]): StepGroup[] {
  const groups: { head: Step; subs: Step[] }[] = [];
  for (const step of steps) {
    const open = groups[groups.length - 1];
    if (step.sub && open) open.subs.push(step);
    else groups.push({ head: step, subs: [] });
  }
  return groups;
}

/** Groups whose head step is done. */
export function doneGroups(groups: readonly StepGroup[]): number {
  return groups.filter((g) => g.head.state === 'done').length;
}

export function stepsSummary(groups: readonly StepGroup[]) {
  const done = doneGroups(groups);
  const n = groups.length;
  return {
    de: `${done} von ${n} Schritten erledigt`,
    en: `${done} of ${n} steps done`,
  };
}
