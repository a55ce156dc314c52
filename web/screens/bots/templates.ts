// The faces and jobs a bot can be given: shapes and colours with their names, and the job
// templates offered on the new-bot screen.
import type { Bilingual } from '../../core/text/bilingual';
import type { BotShape } from '../../core/store/types';

export const SHAPES: readonly { readonly id: BotShape; readonly name: Bilingual }[] = [
  { id: 'square', name: { de: 'Würfel', en: 'Cube' } },
  { id: 'blob', name: { de: 'Tropfen', en: 'Blob' } },
  { id: 'flower', name: { de: 'Blüte', en: 'Flower' } },
  { id: 'star', name: { de: 'Funke', en: 'Spark' } },
  { id: 'drop', name: { de: 'Perle', en: 'Pearl' } },
  { id: 'cloud', name: { de: 'Wolke', en: 'Cloud' } },
];

export const COLORS: readonly { readonly id: string; readonly name: Bilingual }[] = [
  { id: '#6f95ff', name: { de: 'Blau', en: 'Blue' } },
  { id: '#3fcf8a', name: { de: 'Grün', en: 'Green' } },
  { id: '#f2a13a', name: { de: 'Orange', en: 'Orange' } },
  { id: '#b394ff', name: { de: 'Violett', en: 'Violet' } },
  { id: '#ff8fb1', name: { de: 'Rosa', en: 'Pink' } },
  { id: '#4fd1e8', name: { de: 'Türkis', en: 'Turquoise' } },
  { id: '#f5d14e', name: { de: 'Gelb', en: 'Yellow' } },
  { id: '#ff7a5c', name: { de: 'Koralle', en: 'Coral' } },
];

/** A colour's name; a colour outside the list is named by its code. */
export function colorName(color: string): Bilingual {
  return COLORS.find((c) => c.id === color)?.name ?? { de: color, en: color };
}

export type TemplateId = 'dev' | 'phone' | 'research' | 'assistant' | 'support' | 'own';

export interface JobTemplate {
  readonly id: TemplateId;
  readonly label: Bilingual;
  readonly shape: BotShape;
  readonly color: string;
  readonly instructions: Bilingual;
}

export const TEMPLATES: readonly JobTemplate[] = [
  {
    id: 'dev',
    label: { de: 'Entwicklung', en: 'Engineering' },
    shape: 'square',
    color: '#6f95ff',
    instructions: {
      de: 'Du arbeitest in unseren Repos. Schreib Tests vor dem Fix und frag, bevor du Daten löschst oder etwas veröffentlichst.',
      en: 'You work in our repos. Write tests before the fix and ask before deleting data or publishing anything.',
    },
  },
  {
    id: 'phone',
    label: { de: 'Telefon', en: 'Phone' },
    shape: 'blob',
    color: '#3fcf8a',
    instructions: {
      de: 'Du telefonierst für uns. Fass nach jedem Gespräch kurz zusammen, was vereinbart wurde, und sag nichts über 500 € zu, ohne zu fragen.',
      en: 'You make calls for us. After every call sum up briefly what was agreed, and commit to nothing above 500 € without asking.',
    },
  },
  {
    id: 'research',
    label: { de: 'Recherche', en: 'Research' },
    shape: 'flower',
    color: '#f2a13a',
    instructions: {
      de: 'Recherchiere gründlich und nenne immer die Quelle mit Link und Datum.',
      en: 'Research thoroughly and always cite the source with link and date.',
    },
  },
  {
    id: 'assistant',
    label: { de: 'Assistenz', en: 'Assistant' },
    shape: 'star',
    color: '#b394ff',
    instructions: {
      de: 'Du hältst mir den Rücken frei: Termine, Erinnerungen, kurze Antworten. Frag nach, wenn etwas unklar ist.',
      en: 'You keep my back free: appointments, reminders, short answers. Ask when something is unclear.',
    },
  },
  {
    id: 'support',
    label: { de: 'Support', en: 'Support' },
    shape: 'drop',
    color: '#ff8fb1',
    instructions: {
      de: 'Beantworte Kundenanfragen freundlich und eskaliere Reklamationen an das Team.',
      en: 'Answer customer requests kindly and escalate complaints to the team.',
    },
  },
  {
    id: 'own',
    label: { de: 'Eigene Rolle', en: 'Own role' },
    shape: 'cloud',
    color: '#4fd1e8',
    instructions: { de: '', en: '' },
  },
];

export function templateById(id: TemplateId): JobTemplate {
  return TEMPLATES.find((t) => t.id === id) ?? TEMPLATES[0];
}
