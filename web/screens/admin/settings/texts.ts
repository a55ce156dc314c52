// Texts of the settings screen's frame, in German and English.
import type { Bilingual } from '../../../core/text/bilingual';

export const settingsTexts = {
  title: { de: 'Einstellungen', en: 'Settings' } as Bilingual,
  subtitle: (workspace: string): Bilingual => ({
    de: `Für dich und den Workspace ${workspace}.`,
    en: `For you and the ${workspace} workspace.`,
  }),
};
