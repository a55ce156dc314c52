// What the integrations screen shows, apart from drawing: records as the service sends them,
// the load rule on window focus, the error text, the row line and the grouped, searched
// actions of an integration.
import { describeError } from '../../../core/api';
import { formatRelative } from '../../../core/format';
import { bilingual, type Bilingual } from '../../../core/text';
import { ACCESS_LEVELS, integrationTexts, lastUsed } from './texts';

export interface Integration {
  readonly id: string;
  readonly name: string;
  readonly typeName?: string;
  readonly isActive: boolean;
  readonly lastUsedAt?: string | null;
}

export interface IntegrationAction {
  readonly name: string;
  readonly title: string;
  readonly description?: string;
  readonly access: string;
  readonly permitted: boolean;
}

export interface Permissions {
  readonly preset: string;
  readonly presets: Record<string, { disabled?: boolean } | undefined>;
  readonly allowed: number;
  readonly total: number;
  readonly invalid?: boolean;
}

/** A quiet reload runs on focus only when the last load started more than this long ago. */
export const FOCUS_RELOAD_MS = 5000;
/** More actions than this get a search field. */
export const SEARCH_ABOVE = 10;

export function focusReloadDue(lastStart: number, now: number): boolean {
  return now - lastStart > FOCUS_RELOAD_MS;
}

/** The body of the failed-load state: the error's own text, or that Orvex did not answer. */
export function loadErrorBody(error: unknown): Bilingual {
  const said = describeError(error, bilingual(''));
  const de = said.de.trim() || integrationTexts.noAnswer.de;
  const en = said.en.trim() || integrationTexts.noAnswer.en;
  return bilingual(
    `${de} ${integrationTexts.tryAgain.de}`,
    `${en} ${integrationTexts.tryAgain.en}`,
  );
}

function joinParts(parts: Bilingual[]): Bilingual {
  return bilingual(parts.map((p) => p.de).join(' · '), parts.map((p) => p.en).join(' · '));
}

export function lastUseText(integration: Integration, now: Date = new Date()): Bilingual {
  return integration.lastUsedAt
    ? lastUsed(formatRelative(integration.lastUsedAt, now))
    : integrationTexts.notUsed;
}

/** The row's line: the kind when it differs from the name, and the last use. */
export function rowLine(integration: Integration, now: Date = new Date()): Bilingual {
  const parts: Bilingual[] = [];
  if (integration.typeName && integration.typeName !== integration.name) {
    parts.push(bilingual(integration.typeName));
  }
  parts.push(lastUseText(integration, now));
  return joinParts(parts);
}

/** The sheet's line: the kind, active or paused, and the last use. */
export function sheetLine(integration: Integration, now: Date = new Date()): Bilingual {
  const parts: Bilingual[] = [];
  if (integration.typeName && integration.typeName !== integration.name) {
    parts.push(bilingual(integration.typeName));
  }
  parts.push(integration.isActive ? integrationTexts.active : integrationTexts.paused);
  parts.push(lastUseText(integration, now));
  return joinParts(parts);
}

export interface ActionGroup {
  readonly level: (typeof ACCESS_LEVELS)[number];
  readonly actions: IntegrationAction[];
  readonly permitted: number;
}

export function matches(action: IntegrationAction, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return `${action.title} ${action.name} ${action.description ?? ''}`.toLowerCase().includes(q);
}

/** The matching actions by access level in the levels' order; other levels and empty groups left out. */
export function groupActions(actions: readonly IntegrationAction[], query: string): ActionGroup[] {
  return ACCESS_LEVELS.map((level) => {
    const inLevel = actions.filter((a) => a.access === level.access && matches(a, query));
    return { level, actions: inLevel, permitted: inLevel.filter((a) => a.permitted).length };
  }).filter((group) => group.actions.length > 0);
}

export function groupCount(group: ActionGroup): Bilingual {
  const n = group.permitted;
  const m = group.actions.length;
  return n === m
    ? bilingual(`${n} erlaubt`, `${n} allowed`)
    : bilingual(`${n} von ${m} erlaubt`, `${n} of ${m} allowed`);
}

export function groupHint(group: ActionGroup): Bilingual {
  return group.permitted === 0 ? integrationTexts.blockedAbove : group.level.hint;
}
