// The settings screen (/settings): header, then one entry per settings group in order.
import { Page, PageHeader } from '../../../core/ui';
import { useSelect } from '../../../core/store/use-select';
import { workspaceName } from '../../../core/store/selectors';
import { textIn } from '../../../core/text/bilingual';
import type { ScreenProps } from '../../../core/registry';
import { AiSections } from './ai/AiSections';
import { useFragmentScroll } from './fragment-scroll';
import { settingsTexts } from './texts';
import './settings.css';

/**
 * The groups of the screen, in their order. Appearance, workspace and account come with
 * their own modules and take their places here: appearance and workspace before AI, account after.
 */
const SECTIONS = [AiSections];

export function SettingsScreen(_props: ScreenProps) {
  const lang = useSelect((s) => s.lang);
  const workspace = useSelect(workspaceName);
  useFragmentScroll();
  return (
    <Page width={860}>
      <PageHeader
        title={textIn(lang, settingsTexts.title)}
        subtitle={textIn(lang, settingsTexts.subtitle(workspace))}
      />
      {SECTIONS.map((Section, index) => (
        <Section key={index} />
      ))}
    </Page>
  );
}
