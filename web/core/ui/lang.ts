// Texts the shared components bring along themselves, shown in the current language.
export interface Text {
  de: string;
  en: string;
}
export const uiTexts = {
  close: { de: 'Schließen', en: 'Close' },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  undo: { de: 'Rückgängig', en: 'Undo' },
} satisfies Record<string, Text>;
